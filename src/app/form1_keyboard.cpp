// The window's on-screen keyboard: its 48 keys, built at start-up in the
// hidden panel, the panel shown below the window, and a key's click sent to
// the focused field as key notation.

#include "app/form1.h"

#include "app/widgets.h"
#include "keyboard/keytables.h"
#include "keyboard/sendkeys.h"

#include <QLabel>

namespace winscreen {

namespace {
const QColor KeyCaptionColour(255, 0, 0); // red, as the window's port indicator when closed
} // namespace

void TForm1::buildKeys() {
    for (int n = 1; n <= KeyCount; ++n) {
        auto* key = new TTransparentButton(Panel1);
        key->setObjectName(QStringLiteral("TBKey%1").arg(n));
        key->setGeometry(keyLeft(n), keyTop(n), KeySize, KeySize);
        key->setVisible(true);
        key->setEnabled(true);
        key->setBorderWidth(1);
        key->setFrameStyle(TTransparentButton::FrameStyle::Regular);
        QFont font(QStringLiteral("楷体_GB2312"));
        font.setBold(true);
        font.setItalic(false);
        key->setFont(font);
        key->setCaptionColor(KeyCaptionColour);
        connect(key, &QAbstractButton::clicked, this,
                [this, key] { guarded([&] { TBKeyOnClick(key); }); });
        KeyButtons[n - 1] = key;
    }
    showLayer(LowerKeys);
}

void TForm1::showLayer(const std::array<QString, 48>& captions) {
    for (int i = 0; i < KeyCount; ++i) {
        TTransparentButton* key = KeyButtons[i];
        key->setText(captions[i]);
        QFont font = key->font();
        font.setPointSize(keyFontPoints(captions[i]));
        key->setFont(font);
    }
}

int TForm1::outerHeight() const {
    return height() + DesignFrameHeight;
}

void TForm1::setOuterHeightCentred(int outerHeight) {
    // The inside keeps the design's proportions (426 inside for 460 outside),
    // whatever frame the platform draws; the centring uses the outer heights.
    setFixedSize(width(), outerHeight - DesignFrameHeight);
    const int outerWidth = frameGeometry().width();
    move((DesktopWidth - outerWidth) / 2, (DesktopHeight - outerHeight) / 2);
}

void TForm1::closeKeyboard() {
    Panel1->hide();
    Panel1->setEnabled(false);
    setOuterHeightCentred(KeyboardHiddenHeight);
}

void TForm1::Button5Click(QObject*) {
    setOuterHeightCentred(KeyboardShownHeight);
    Panel1->setGeometry(0, 420, 704, 227);
    Panel1->setVisible(true);
    Panel1->setEnabled(true);
    Label0->raise();
    Label2->raise();
    Shape1->raise();
    StatusBar1->raise();
}

void TForm1::TBKeyOnClick(QObject* Sender) {
    auto* key = qobject_cast<TTransparentButton*>(Sender);
    if (!key) return;
    QString t = key->text();
    if (t == BackspaceCaption) t = QStringLiteral("{Backspace}");
    if (t == SpaceCaption) t = QStringLiteral(" ");
    if (t == ChineseCaption) {
        t = QStringLiteral("^ ");
        KeyButtons[LanguageKey - 1]->setText(EnglishCaption);
    } else if (t == EnglishCaption) {
        t = QStringLiteral("^ "); // Ctrl+Space switches the input method
        KeyButtons[LanguageKey - 1]->setText(ChineseCaption);
    }
    if (t == UpperLayerCaption) {
        showLayer(UpperKeys);
    } else if (t == LowerLayerCaption) {
        showLayer(LowerKeys);
    } else if (t == CloseCaption) {
        closeKeyboard();
    } else {
        // A mark of the key notation is typed as itself in braces ("+" is Shift).
        if (t.size() == 1 && QStringLiteral("+^%~{}()").contains(t)) t = u'{' + t + u'}';
        SendKeyString(t, false);
    }
}

} // namespace winscreen
