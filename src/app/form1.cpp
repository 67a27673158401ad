#include "app/form1.h"

#include "app/windowframe.h"

#include "app/accessible.h"
#include "app/faces.h"
#include "app/hallmodule.h"
#include "app/logwindow.h"
#include "app/portfaults.h"
#include "app/widgets.h"
#include "base/startuptrace.h"
#include "desktop/placement.h"
#include "files/safefile.h"
#include "files/versioninfo.h"
#include "keyboard/keytables.h"
#include "keyboard/sendkeys.h"
#include "link/fields.h"
#include "link/portwords.h"
#include "protocol/glyph.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/screenframe.h"
#include "serial/directport.h"
#include "serial/pause.h"
#include "serial/portlist.h"
#include "serial/portopen.h"
#include "serial/transport.h"
#include "text/gbk.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusTipEvent>

#include <limits>
#include <optional>

namespace winscreen {

namespace {

// A colour legend whose digit is out of range turns red.
const QColor OutOfRangeColour(255, 0, 0);

// The colour a colour digit is shown in on the window ('6' is dark teal).
std::optional<QColor> digitColour(QChar digit) {
    switch (digit.unicode()) {
    case u'1':
        return QColor(255, 0, 0);
    case u'2':
        return QColor(0, 255, 0);
    case u'3':
        return QColor(255, 255, 0);
    case u'4':
        return QColor(0, 0, 255);
    case u'5':
        return QColor(255, 0, 255);
    case u'6':
        return QColor(0, 128, 128);
    case u'7':
        return QColor(255, 255, 255);
    default:
        return std::nullopt;
    }
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : TForm1(Places::ofProcess(), parent) {}

TForm1::TForm1(const Places& places, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , ComPort(new TComm(this))
    , m_places(places)
    , m_dialogs(std::make_unique<QtDialogs>(this)) {
    ComPort->setObjectName(QStringLiteral("ComPort"));
    installAccessibleRoles();
    m_link.addObserver(&m_traffic);
    m_radio.observers().add(&m_traffic);
    startupStage("form: accessible roles");
    setupUi(this);
    startupStage("form: controls made");
    connect(&m_traffic, &TrafficLog::logFileFailed, this, [this](const QString& reason) {
        // Panel 0 is narrow: the reason; the log window names the file too.
        StatusBar1->setPanelText(0, QStringLiteral("记录文件写入失败：") + reason);
    });
    connectHandlers();
    startupStage("form: handlers");
    guarded([this] { FormCreate(this); });
    m_focusRing = new TFocusRing(this);
}

TForm1::~TForm1() {
    // A hall run ends (and its thread with it) while the log it writes to is here.
    delete m_hallWindow;
}

void TForm1::setDialogs(std::unique_ptr<Dialogs> dialogs) {
    m_dialogs = std::move(dialogs);
}

void TForm1::connectHandlers() {
    // The traffic log opens from a shortcut and the status bar's context menu;
    // nothing else on the window changes.
    auto* logShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    connect(logShortcut, &QShortcut::activated, this, &TForm1::showTrafficLog);
    StatusBar1->setToolTip(
        QStringLiteral("通讯记录：Ctrl+L，现场批量设置：Ctrl+H，或在状态栏上点右键"));
    auto* hallShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this);
    connect(hallShortcut, &QShortcut::activated, this, [this] { showHallWindow(); });
    // Escape closes the on-screen keyboard, as its "关闭" key does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (Panel1->isVisible()) closeKeyboard();
    });
    StatusBar1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("通讯记录…\tCtrl+L"), this, &TForm1::showTrafficLog);
        menu.addAction(QStringLiteral("现场批量设置…\tCtrl+H"), this, [this] { showHallWindow(); });
        menu.exec(StatusBar1->mapToGlobal(at));
    });
    // The port list is read again each time it opens: adapters come and go.
    connect(ComboBox1, &TDropDownBox::aboutToShowPopup, this,
            [this] { guarded([&] { refreshPortList(); }); });
    auto onClick = [this](QAbstractButton* b, void (TForm1::*handler)(QObject*)) {
        connect(b, &QAbstractButton::clicked, this,
                [this, b, handler] { guarded([&] { (this->*handler)(b); }); });
    };
    onClick(OpenCom, &TForm1::OpenComClick);
    onClick(Button2, &TForm1::Button2Click);
    onClick(Button7, &TForm1::Button7Click);
    onClick(Button6, &TForm1::Button6Click);
    onClick(Button1, &TForm1::Button1Click);
    onClick(Button3, &TForm1::Button3Click);
    onClick(Button10, &TForm1::Button10Click);
    onClick(Button5, &TForm1::Button5Click);
    onClick(Button13, &TForm1::Button13Click);
    onClick(TransparentButton1, &TForm1::TransparentButton1Click);
    onClick(TransparentButton2, &TForm1::TransparentButton2Click);
    // A combo box's change event fires only for the operator's own edits: each
    // keystroke in its edit part and each choice from its list.
    auto onOperatorChange = [this](QComboBox* c, void (TForm1::*handler)(QObject*)) {
        connect(c->lineEdit(), &QLineEdit::textEdited, this,
                [this, c, handler] { guarded([&] { (this->*handler)(c); }); });
        connect(c, &QComboBox::activated, this,
                [this, c, handler] { guarded([&] { (this->*handler)(c); }); });
    };
    onOperatorChange(ComboBox6, &TForm1::ComboBox6Change);
    onOperatorChange(ComboBox8, &TForm1::ComboBox6Change);
    onOperatorChange(ComboBox2, &TForm1::ComboBox2Change);
    onOperatorChange(ComboBox3, &TForm1::ComboBox3Change);
    connect(Edit13, &QLineEdit::textChanged, this,
            [this] { guarded([&] { Edit13Change(Edit13); }); });
    connect(Edit16, &QLineEdit::textChanged, this,
            [this] { guarded([&] { Edit16Change(Edit16); }); });
    onClick(Button4, &TForm1::Button4Click);
    connect(ComPort, &TComm::receiveData, this, [this](const Delivery& delivery) {
        guarded([&] { ComPortReceiveData(ComPort, delivery.bytes); });
    });
    connect(ComPort, &TComm::bytesDropped, this, [this](qint64 count) {
        // A flood: what the window could not take in time is dropped, and said.
        StatusBar1->setPanelText(0, QStringLiteral("接收过快，已丢弃 %1 字节").arg(count));
        m_traffic.note(
            TrafficLog::tr(
                "%1 received bytes dropped: they came faster than the window could take them")
                .arg(count));
    });
    connect(ComPort, &TComm::portLost, this, [this](const PortLoss& loss) {
        guarded([&] { ComPortLost(ComPort, portLossText(loss)); });
    });
    // A radio button's click event fires whenever it becomes the selected one,
    // also when the program selects it.
    auto onSelected = [this](QRadioButton* r, void (TForm1::*handler)(QObject*)) {
        connect(r, &QRadioButton::toggled, this, [this, r, handler](bool on) {
            if (on) guarded([&] { (this->*handler)(r); });
        });
    };
    onSelected(RadioButton3, &TForm1::RadioButton3Click);
    onSelected(RadioButton4, &TForm1::RadioButton4Click);
    // An edit field's change event fires on every change of its text.
    connect(Edit12, &QLineEdit::textChanged, this,
            [this] { guarded([&] { Edit12Change(Edit12); }); });
    connect(StatusBar1, &TStatusBar::clicked, this,
            [this] { guarded([&] { StatusBar1Click(StatusBar1); }); });
}

void TForm1::showPlatformError(const PlatformError& error) {
    QString text = error.message();
    if (!text.endsWith(u'.')) text += u'.';
    m_dialogs->showError(text);
}

bool TForm1::event(QEvent* event) {
    // The hint of the control under the pointer goes into the first panel, or an
    // empty text when the pointer leaves it.
    if (event->type() == QEvent::StatusTip) {
        StatusBar1->setPanelText(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        const bool done = QWidget::event(event);
        startupStage("first paint");
        return done;
    }
    return QWidget::event(event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // A focused button that did not take Return or Enter (a push button takes
    // only Space) is clicked, as on Windows; in a field the keys do nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget());
            button && button->isEnabled() && isAncestorOf(button)) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The status bar keeps to the bottom edge, above the keyboard panel.
    StatusBar1->setGeometry(0, height() - 25, width(), 25);
    StatusBar1->raise();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The window has no close button; "退出程序" is the only way out.
    if (m_exiting)
        event->accept();
    else
        event->ignore();
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        QTimer::singleShot(0, this, [this] { setWindowState(Qt::WindowNoState); });
    QWidget::changeEvent(event);
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_placedInFrame || !isVisible() || frameGeometry().size() == size()) return;
    m_placedInFrame = true;
    // Centred again by its frame as drawn; a window placed beside another
    // copy's (or the simulator's) stays where it was placed.
    if (!property(PlacedAmongOthers).toBool()) setOuterHeightCentred(outerHeight());
    // The hall window asked for at start, beside the window where it now stays.
    if (m_hallSheetWhenPlaced)
        QTimer::singleShot(0, this, [this] {
            if (const std::optional<QString> sheet = std::exchange(m_hallSheetWhenPlaced, {}))
                showHallWindow(*sheet);
        });
}

void TForm1::showHallWindowWhenPlaced(const QString& sheet) {
    if (m_placedInFrame) {
        showHallWindow(sheet);
        return;
    }
    m_hallSheetWhenPlaced = sheet;
    QTimer::singleShot(1000, this, [this] {
        if (const std::optional<QString> waiting = std::exchange(m_hallSheetWhenPlaced, {}))
            showHallWindow(*waiting);
    });
}

void TForm1::showEvent(QShowEvent* event) {
    // Before the window is mapped: the window manager frames it as it is told.
    setCaptionOnlyFrame(this);
    QWidget::showEvent(event);
    // Once mapped: a roll-up is undone as a minimise is.
    QTimer::singleShot(0, this, [this] { keepUnfolded(this); });
}

// ---- Start-up. ----

void TForm1::FormCreate(QObject*) {
    fillPortList();
    startupStage("form: port list");
    settings = loadSettings(TIniFile(m_places.settingsFile()));
    startupStage("form: Setup.ini");
    Edit20->setText(settings.ShowString1);
    Edit2->setText(settings.ShowString3);
    Edit1->setText(settings.ShowString2);
    Edit22->setText(settings.ShowString5);
    Edit11->setText(QString::number(settings.OldLedAddr));
    Edit12->setText(QString::number(settings.NewLedAddr)); // Edit14 follows; reset below
    ComboBox8->setEditText(QString::number(settings.LedLength));
    CheckBox1->setChecked(settings.OEFlag == 1);
    CheckBox2->setChecked(settings.DTFlag == 1);
    CheckBox3->setChecked(settings.STFlag == 1);
    Edit14->setText(QStringLiteral("0")); // the saved window number is not shown
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        DesktopWidth = screen->geometry().width();
        DesktopHeight = screen->geometry().height();
    }
    Panel1->hide();
    buildKeys();
    startupStage("form: keyboard's keys");
    const QString version = fileVersionText(m_places.versionFile());
    StatusBar1->setPanelWidth(0, 300);
    StatusBar1->setPanelWidth(1, 200);
    StatusBar1->setPanelWidth(2, 200);
    StatusBar1->setPanelText(0, QStringLiteral("回码："));
    // A user who may open none of the ports present learns why at once.
    QStringList portNames;
    for (int i = 0; i < ComboBox1->count(); ++i)
        portNames.append(ComboBox1->itemText(i));
    if (const QString hint = noPortAccessHint(portNames); !hint.isEmpty())
        StatusBar1->setPanelText(0, hint);
    StatusBar1->setPanelText(1, QStringLiteral("版本号：V") + version);
    StatusBar1->setPanelText(2, QStringLiteral("技术支持：") + settings.Telephone);
    startupStage("form: version and status bar");
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true); // runs the dual-colour board switch
    setIndicator(ClosedColour);
    CallNumber = 1;
    // Shown centred by its outer size, as the keyboard centres it: it opens
    // where opening and closing the keyboard puts it again.
    setOuterHeightCentred(KeyboardHiddenHeight);
}

void TForm1::SaveParameters() {
    const QString path = m_places.settingsSaveFile();
    // The user's configuration folder is made at the first save there, and
    // the first save starts from the site's default file when there is one
    // (its other keys and comments stay, as in the file itself).
    if (m_places.isInstalled()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (const QString from = m_places.settingsSaveTemplate(); !from.isEmpty()) {
            const FileRead site = readRegularFile(from, TIniFile::MaxFileBytes);
            if (site.ok() && !replaceFile(path, site.bytes, {}).ok) throw IniWriteError(path);
        }
    }
    TIniFile file(path);
    saveParameters(file, {Edit11->text(), Edit12->text(), Edit14->text(), ComboBox8->currentText(),
                          CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()});
}

void TForm1::showTrafficLog() {
    if (!m_logWindow) m_logWindow = new TLogWindow(m_traffic, this);
    m_logWindow->show();
    m_logWindow->raise();
    m_logWindow->activateWindow();
}

void TForm1::showHallWindow(const QString& sheet) {
    if (!m_hallWindow) {
        QString why;
        const HallModule* hall = hallModule(&why);
        if (!hall) {
            StatusBar1->setPanelText(0, QStringLiteral("现场批量设置打不开：") + why);
            return;
        }
        m_hallWindow = hall->create(this, *this, m_traffic, m_places);
        // Beside the window rather than over it, in the work area; where the
        // screen has no room beside it, at least not over its port row and
        // status bar (from "打开通讯口" down), which the run lends and tells of.
        if (const QScreen* shown = screen()) {
            const QRect keepClear(mapToGlobal(QPoint(0, OpenCom->y())),
                                  QSize(width(), height() - OpenCom->y()));
            // Its frame taken as large as this window's (it is not shown yet),
            // with room for the grip a window manager draws under a window
            // that can be resized and not under this one (openbox: 4 pixels).
            const QSize frame = frameGeometry().size() - size() + QSize(0, 8);
            QWidget* window = m_hallWindow->paneWidget();
            const QRect place = placeBeside(shown->availableGeometry(), window->size() + frame,
                                            hall->minimumSize + frame, frameGeometry(), keepClear);
            window->resize(place.size() - frame);
            window->move(place.topLeft());
        }
    }
    QWidget* window = m_hallWindow->paneWidget();
    window->show();
    window->raise();
    window->activateWindow();
    if (!sheet.isEmpty()) m_hallWindow->openSheetFile(sheet);
}

void TForm1::Button3Click(QObject*) {
    // Cells changed in the hall window and not saved are not lost unasked.
    if (m_hallWindow && !m_hallWindow->mayQuit()) return;
    ComPort->stopComm();
    m_exiting = true;
    QCoreApplication::quit();
}

// ---- Board type. ----

void TForm1::RadioButton3Click(QObject*) {
    switchBoard(false);
}

void TForm1::RadioButton4Click(QObject*) {
    switchBoard(true);
}

void TForm1::switchBoard(bool fullColour) {
    // Setting the lists in code does not run the colour boxes' own behaviour.
    for (QComboBox* c : {ComboBox2, ComboBox3, ComboBox6}) {
        c->clear();
        c->addItems(fullColour ? FullColourItems : DualColourItems);
        c->setCurrentIndex(0);
    }
    Label21->setText(fullColour ? QStringLiteral("呼叫内容颜色(1-7)：")
                                : QStringLiteral("呼叫内容颜色(1-3)："));
    Label19->setEnabled(fullColour);
}

void TForm1::Edit12Change(QObject*) {
    Edit14->setText(Edit12->text());
}

void TForm1::StatusBar1Click(QObject*) {
    StatusBar1->setPanelText(0, QStringLiteral("回码："));
}

// ---- Test sends. ----

void TForm1::SendtoLED(quint8 address, quint8 command, quint8 boardType, const QString& text) {
    MessageFields fields;
    fields.address = address;
    fields.command = command;
    fields.boardType = RadioButton4->isChecked() ? 3 : RadioButton3->isChecked() ? 2 : boardType;
    fields.length = ComboBox8->currentText();
    fields.chineseColour = ComboBox6->currentText();
    fields.asciiColour = ComboBox2->currentText();
    fields.windowKind = ComboBox5->currentText();
    fields.alignment = RadioButton1->isChecked()   ? Alignment::Left
                       : RadioButton2->isChecked() ? Alignment::Centre
                                                   : Alignment::None;
    fields.text = text;
    const MessageFrame frame = m_link.sendMessage(messageRequestOf(fields));
    if (frame.status == MessageFrame::Status::TooLong)
        m_dialogs->showMessage(
            QStringLiteral("信息太长：有%1个数据字节，一帧最多%2个！请缩短文字。")
                .arg(frame.dataLength)
                .arg(frame::MaxData));
}

void TForm1::sendTestText(QLineEdit* field, quint8 command) {
    const int address = strToInt(Edit21->text()); // read before the text
    SendtoLED(low8(address), command, 2, field->text());
}

void TForm1::Button2Click(QObject*) {
    sendTestText(Edit20, frame::UpperStored);
}

void TForm1::Button7Click(QObject*) {
    sendTestText(Edit2, frame::UpperTemporary);
}

void TForm1::Button6Click(QObject*) {
    sendTestText(Edit1, frame::LowerStored);
}

void TForm1::Button1Click(QObject*) {
    const int address = strToInt(Edit21->text());
    const QString text = fillCallTemplate(Edit22->text(), CallNumber);
    SendtoLED(low8(address), frame::LowerTemporary, 2, text);
    // Counts on whether or not the frame reached the line; a conversion error
    // above leaves the number alone.
    CallNumber = static_cast<int>(static_cast<unsigned>(CallNumber) + 1u);
}

// ---- Screen parameters. ----

void TForm1::Button10Click(QObject*) {
    // Every field is read and converted before anything is saved or sent.
    ParameterFields fields;
    fields.address = Edit11->text();
    fields.newAddress = Edit12->text();
    fields.window = Edit14->text();
    fields.length = ComboBox8->currentText();
    fields.colours = {ComboBox3->currentText(), Edit13->text(), Edit16->text(), Edit3->text(),
                      Edit4->text()};
    fields.speed = Edit5->text();
    fields.oe = CheckBox1->isChecked();
    fields.dataPolarity = CheckBox2->isChecked();
    fields.latch = CheckBox3->isChecked();
    const ParameterResult result = parameterValuesOf(fields);
    const ParameterValues& values = result.values;
    settings.OldLedAddr = values.address;
    settings.NewLedAddr = values.newAddress;
    settings.WindowNo = values.windowNumber;
    settings.OEFlag = values.oePolarity ? 1 : 0;
    settings.DTFlag = values.dataPolarity ? 1 : 0;
    settings.STFlag = values.latch ? 1 : 0;
    if (result.emptyColour) {
        m_dialogs->showMessage(QStringLiteral("“%1”是空的，请填写后再修改参数！")
                                   .arg(ColourFieldNames[size_t(*result.emptyColour)]));
        return;
    }

    SaveParameters(); // saved even when the operator then answers No
    if (!m_dialogs->confirm(QStringLiteral("您是否要修改窗口屏参数?"))) return;
    m_link.sendParameters(values);
    Edit21->setText(Edit12->text()); // the test sends follow the new address
}

// ---- Window-number glyph. ----

void TForm1::Button4Click(QObject*) {
    const QString number = Edit14->text();
    if (number == QStringLiteral("0")) {
        m_dialogs->showMessage(QStringLiteral("窗口号为\"0\",不需要写入数据！"));
        return;
    }
    const QString sizeText = ComboBox7->currentText();
    // A glyph the working folder lacks comes from the folder installed with the program.
    const LoadedGlyph loaded =
        ScreenLink::loadGlyph(m_places.glyphFolders(), glyphSizeOfBox(sizeText), number);
    if (loaded.status == LoadedGlyph::Status::NoFile) {
        m_dialogs->showMessage(QStringLiteral("文件不存在！"));
        return;
    }
    if (loaded.status == LoadedGlyph::Status::Unreadable)
        throw IoError(
            tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(loaded.path), loaded.reason));
    const int address = strToInt(Edit11->text());
    const int windowNumber = strToInt(Edit14->text());
    const int colour = strToInt(ComboBox3->currentText().left(1));
    m_link.sendGlyph(low8(address), low8(windowNumber), low8(colour), loaded);
    const QString copyPath = m_places.glyphCopyFile();
    if (m_places.isInstalled()) QDir().mkpath(QFileInfo(copyPath).absolutePath());
    if (const FileWrite copied = ScreenLink::writeGlyphCopy(copyPath, loaded); !copied.ok)
        throw IoError(
            tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(copyPath), copied.reason));

    // The test sends keep room for the number just uploaded: item d + 1 of the
    // window-number box, d the glyph-size code (no such item clears it).
    const int d = sizeText.isEmpty() ? -u'0' : sizeText.front().unicode() - u'0';
    ComboBox5->setCurrentIndex(d + 1 >= 0 && d + 1 < ComboBox5->count() ? d + 1 : -1);
    Edit22->setText(glyphSizeOfBox(sizeText) == GlyphSize::Round32 ? settings.ShowString6
                                                                   : settings.ShowString5);
}

// ---- Replies. ----

void TForm1::ComPortReceiveData(QObject*, const QByteArray& Buffer) {
    const ReceiveBuffer::Delivery delivery = m_link.takeReply(Buffer);
    if (delivery.dropped) return;
    StatusBar1->setPanelText(0, replyText(Buffer));
    // The box keeps the event loop running: a delivery that comes meanwhile is
    // handled at once, and what follows works on the buffer as it left it. A
    // success while the box is open changes its text instead of opening a box
    // inside it: a screen that repeats its reply would stack boxes until the
    // stack overflows.
    if (delivery.success) {
        const QString text = QStringLiteral("修改成功(%1)！").arg(*delivery.success);
        if (m_openSuccessText && m_dialogs->retextMessage(*m_openSuccessText, text)) {
            m_openSuccessText = text;
        } else {
            m_openSuccessText = text;
            m_dialogs->showMessage(text);
            m_openSuccessText.reset();
        }
    }
    // The echo goes out 100 ms later from the port's own thread, without
    // holding the window meanwhile: frames that come faster than that cannot
    // pile up behind blocking pauses.
    m_link.echoReply();
}

// ---- Setting fields. ----

void TForm1::pickColour(QComboBox* box, QWidget* next) {
    const QString text = box->currentText();
    if (text.isEmpty()) return; // nothing to go by: colour and focus stay
    if (const std::optional<QColor> colour = digitColour(text.front())) setTextColour(box, *colour);
    next->setFocus(); // one typed digit is enough
}

void TForm1::ComboBox6Change(QObject*) {
    pickColour(ComboBox6, Edit20);
}

void TForm1::ComboBox2Change(QObject*) {
    pickColour(ComboBox2, Edit20);
}

void TForm1::ComboBox3Change(QObject*) {
    pickColour(ComboBox3, Edit14);
}

void TForm1::checkDigit(QLineEdit* field, QLabel* legend) {
    const QString text = field->text();
    if (text.isEmpty()) return;
    const bool dual = RadioButton3->isChecked();
    if (!dual && !RadioButton4->isChecked()) return;
    const QChar c = text.front();
    const char16_t highest = dual ? u'3' : u'7';
    if (c.unicode() >= u'1' && c.unicode() <= highest) {
        setTextColour(legend, *digitColour(c));
    } else {
        setTextColour(legend, OutOfRangeColour);
        field->setText(QStringLiteral("1")); // checked once more, nested
    }
}

void TForm1::Edit13Change(QObject*) {
    checkDigit(Edit13, Label11);
}

void TForm1::Edit16Change(QObject*) {
    checkDigit(Edit16, Label26);
}

void TForm1::TransparentButton1Click(QObject*) {
    qint64 address = qint64(strToInt(Edit12->text())) + 1;
    if (address > 254) address = 254;
    Edit12->setText(QString::number(address));
}

void TForm1::TransparentButton2Click(QObject*) {
    qint64 address = qint64(strToInt(Edit12->text())) - 1;
    if (address == 0) address = 1;
    // The field holds 32-bit numbers: the smallest one steps no further.
    address = std::max<qint64>(address, std::numeric_limits<int>::min());
    Edit12->setText(QString::number(address));
}

// ---- Radio module on the PC's port. ----

void TForm1::Button13Click(QObject*) {
    const QString portName = ComboBox1->currentText();
    const QString channelText = ComboBox4->currentText();
    switch (settings.WirelessType) {
    case 0:
    case 1: {
        if (channelText.isEmpty()) {
            m_dialogs->showMessage(QStringLiteral("“无线信道(PC)”是空的，请选择信道！"));
            return;
        }
        const auto channel = static_cast<quint8>(toGbk(channelText.left(1)).at(0));
        if (settings.WirelessType == 0)
            m_link.programKind0(channel);
        else
            m_link.programKind1(channel);
        return;
    }
    case 2:
        break;
    default:
        return; // an unknown kind of module: nothing to do
    }

    const std::optional<quint8> setting = fieldDigit(ComboBox3->currentText());
    if (!setting) {
        m_dialogs->showMessage(QStringLiteral("“窗口号颜色”是空的，请选择后再写无线信道！"));
        return;
    }
    const std::array<quint8, 3> masks = {low8(settings.WirelessMask1), low8(settings.WirelessMask2),
                                         low8(settings.WirelessMask3)};
    // The component lets go of the port for the exchange and takes it back
    // after the result is shown (a failure to start again shows in the error box).
    const RadioResult done = m_radio.run(
        portName, *setting, masks, ComPort, OpenCom->text() == ClosePortCaption,
        [&](const RadioResult& result) {
            if (result.status != RadioResult::Status::NoPort)
                StatusBar1->setPanelText(0, replyText(result.lastReply()));
            switch (result.status) {
            case RadioResult::Status::Done:
                break;
            case RadioResult::Status::NoPort:
                m_dialogs->showMessage(QStringLiteral("无法打开串口:") + portName);
                break;
            case RadioResult::Status::Silent:
                m_dialogs->showMessage(
                    QStringLiteral("无线模块没有应答，请检查通讯端口和无线模块！"));
                break;
            case RadioResult::Status::Incomplete:
                // A reply too short to hold the challenge (cut off, or split so that
                // its end came too late) is not the same fault as silence.
                m_dialogs->showMessage(
                    QStringLiteral("无线模块应答不完整（%1），请检查通讯端口和无线模块！")
                        .arg(QString::fromLatin1(result.replyA.toHex(' ').toUpper())));
                break;
            case RadioResult::Status::Lost:
            case RadioResult::Status::Interrupted:
                break; // only an exchange that checks answers or can be cancelled ends so; the
                       // window's does neither
            }
        });
    if (done.takeBackFault) throw CommError(ComPort->commName(), *done.takeBackFault);
}

} // namespace winscreen
