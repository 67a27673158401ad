#pragma once
// The tool's one window: the parameters of a screen on the left, the test texts
// on the right, the port, the radio channel and the board type along the bottom,
// and a status bar with the last reply, the version and the support text.
// Every handler reads its inputs from the controls at the moment of the event.

#include "app/dialogs.h"
#include "app/form1_ui.h"
#include "app/places.h"
#include "app/portlender.h"
#include "link/radioexchange.h"
#include "link/screenlink.h"
#include "link/trafficlog.h"
#include "protocol/reply.h"
#include "serial/directport.h"
#include "serial/portlist.h"
#include "serial/tcomm.h"
#include "settings/setupini.h"
#include "site/rowresult.h"
#include "text/conversion.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace winscreen {

class TFocusRing;
class THallWindow;
class HallPane;
class TLogWindow;

// The port indicator: green open, red closed (a hall's rows take the same colours).
inline const QColor ClosedColour = QColor::fromRgb(site::IndicatorRed);
inline const QColor OpenColour = QColor::fromRgb(site::IndicatorGreen);

class TForm1 : public QWidget, public Ui_Form1, public PortLender {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    explicit TForm1(const Places& places, QWidget* parent = nullptr);
    ~TForm1() override;

    // Replaces the message boxes (tests answer them).
    void setDialogs(std::unique_ptr<Dialogs> dialogs);
    Dialogs& dialogs() override { return *m_dialogs; }

    // Handlers, named after their control and event.
    void FormCreate(QObject* Sender);
    void OpenComClick(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void RadioButton3Click(QObject* Sender);
    void RadioButton4Click(QObject* Sender);
    void StatusBar1Click(QObject* Sender);
    void Edit12Change(QObject* Sender);
    void ComboBox6Change(QObject* Sender);
    void ComboBox2Change(QObject* Sender);
    void ComboBox3Change(QObject* Sender);
    void Edit13Change(QObject* Sender);
    void Edit16Change(QObject* Sender);
    void TransparentButton1Click(QObject* Sender);
    void TransparentButton2Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void Button13Click(QObject* Sender);

    void TBKeyOnClick(QObject* Sender);
    void Button10Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    void ComPortReceiveData(QObject* Sender, const QByteArray& Buffer);
    // The open port went away: back to the closed state, and the operator is told.
    void ComPortLost(QObject* Sender, const QString& Reason);

    // Saves the screen parameters of the left group into "Setup.ini".
    // Throws IniWriteError when the file cannot be written.
    void SaveParameters();

    // Builds the message frame of a test text and writes it to the port.
    // boardType is a default that the board-type buttons override.
    void SendtoLED(quint8 address, quint8 command, quint8 boardType, const QString& text);

    Settings settings;                                // the held values of "Setup.ini"
    int CallNumber = 1;                               // numbers the call texts A001, A002 ...
    std::array<TTransparentButton*, 48> KeyButtons{}; // the keyboard's keys, key 1 first

    // Window heights with the keyboard shown and hidden, title bar and frame included.
    static constexpr int KeyboardShownHeight = 700;
    static constexpr int KeyboardHiddenHeight = 460;
    // Title bar and frame of the window the design was drawn in: 460 outside, 426 inside.
    static constexpr int DesignFrameHeight = KeyboardHiddenHeight - 426;
    int outerHeight() const; // title bar and frame included
    // Sets the window's outer height and centres it on the display size read at start-up.
    void setOuterHeightCentred(int outerHeight);
    int DesktopWidth = 0, DesktopHeight = 0; // display size read at start-up

    TComm* ComPort;
    // The screen operations over ComPort; the latest reply is in its buffer.
    ScreenLink& link() { return m_link; }
    // Every block written and received, decoded; and its window "通讯记录"
    // (Ctrl+L, or the status bar's context menu).
    TrafficLog& trafficLog() { return m_traffic; }
    void showTrafficLog();
    TLogWindow* logWindow() const { return m_logWindow; }
    // "现场批量设置": a site sheet run from the window (Ctrl+H, or the status
    // bar's context menu), opened with the sheet when one is given.
    void showHallWindow(const QString& sheet = {});
    // The same once this window stands where it will stay: framed by the
    // window manager and placed again in its frame (or after a second, when
    // no window manager frames it), so that the hall window is placed beside
    // it and not beside where it was for a moment.
    void showHallWindowWhenPlaced(const QString& sheet);
    THallWindow* hallWindow() const; // with the hall window's code (hallprovide.cpp)
    // The port lent to the hall window's run: closed here, the port and
    // its box held while lent, the status bar saying so; its name (the
    // open port's, else the box's). takeBackPort() opens it again when it
    // was open (a port that will not shows its fault as an open does).
    QString lendPort() override;
    QString lenderPortName() const override;
    void takeBackPort() override;
    bool portLent() const { return m_lent; }
    const Places& places() const { return m_places; }
    // The frame around the button that has the focus.
    TFocusRing* focusRing() const { return m_focusRing; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Return and Enter click the focused button, as on Windows.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The frame offers no minimise or maximise; a window manager that does it
    // all the same finds the window as it was.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window is placed before the window manager has framed it; once it
    // has (the frame's size is known), the first place is made again by the
    // same rule, so that the window does not move when the keyboard opens.
    void moveEvent(QMoveEvent* event) override;

private:
    void connectHandlers();
    void fillPortList();
    void refreshPortList();
    void setPortItems(const QList<PortEntry>& ports);
    void switchBoard(bool fullColour);
    void setIndicator(const QColor& colour);
    // Hides the on-screen keyboard, as its "关闭" key does.
    void closeKeyboard();
    void showPortFault(const QString& fault);
    // Opens ComPort on the port named, as the open button does.
    void openComPort(const QString& name);
    void sendTestText(QLineEdit* field, quint8 command);
    void buildKeys();
    void showLayer(const std::array<QString, 48>& captions);
    void pickColour(QComboBox* box, QWidget* next);
    void checkDigit(QLineEdit* field, QLabel* legend);

    // Runs a handler; a platform error it raises is shown in the error box and
    // ends the handler, never the program.
    template <class F> void guarded(F&& handler);
    void showPlatformError(const PlatformError& error);

    Places m_places;
    // The log outlives the link and the exchange, which tell it of every block.
    TrafficLog m_traffic;
    ScreenLink m_link{*ComPort};
    DirectPort m_directPort; // the radio module's kind 2 speaks here, not through ComPort
    RadioExchange m_radio{m_directPort};
    TLogWindow* m_logWindow = nullptr;
    HallPane* m_hallWindow = nullptr;
    bool m_lent = false;
    bool m_lentWasOpen = false;
    QString m_panelBeforeLending;
    TFocusRing* m_focusRing = nullptr;
    std::unique_ptr<Dialogs> m_dialogs;
    bool m_exiting = false;
    bool m_placedInFrame = false;                 // centred again once its frame was known
    bool m_painted = false;                       // the first paint, for the start-up trace
    std::optional<QString> m_hallSheetWhenPlaced; // the hall window waits for that
    QString m_portFaultShown; // the port fault panel 0 shows, until an open succeeds
    std::optional<QString> m_openSuccessText; // the success box's text while it is open
};

template <class F> void TForm1::guarded(F&& handler) {
    try {
        handler();
    } catch (const PlatformError& error) {
        showPlatformError(error);
    }
}

} // namespace winscreen
