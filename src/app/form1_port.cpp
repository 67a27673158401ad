// The window's port: the list of ports, opening and closing, its faults and
// its loss, and lending it to the hall window for a run.

#include "app/form1.h"
#include "app/portfaults.h"
#include "serial/portlist.h"
#include "serial/portopen.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace winscreen {

void TForm1::setPortItems(const QList<PortEntry>& ports) {
    ComboBox1->clear();
    for (const PortEntry& port : ports) {
        ComboBox1->addItem(port.name);
        // The adapter's own words (the USB bridge's product) show as the item's tip.
        // A simulated screen's port says whose it is: its addresses and process.
        QString tip = port.description;
        if (port.simulatorProcess != 0)
            tip = port.simulatedAddresses.isEmpty()
                      ? QStringLiteral("模拟屏 winscreen-sim（进程 %1）").arg(port.simulatorProcess)
                      : QStringLiteral("模拟屏 winscreen-sim：地址 %1（进程 %2）")
                            .arg(port.simulatedAddresses)
                            .arg(port.simulatorProcess);
        if (!tip.isEmpty()) ComboBox1->setItemData(ComboBox1->count() - 1, tip, Qt::ToolTipRole);
    }
}

void TForm1::fillPortList() {
    setPortItems(availablePorts());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    else
        ComboBox1->setEditText(QString());
}

void TForm1::refreshPortList() {
    // What the operator typed or picked stays in the field.
    const QString kept = ComboBox1->currentText();
    setPortItems(availablePorts());
    const int at = ComboBox1->findText(kept, Qt::MatchExactly);
    if (at >= 0)
        ComboBox1->setCurrentIndex(at);
    else
        ComboBox1->setEditText(kept);
}

// ---- Port. ----

void TForm1::setIndicator(const QColor& colour) {
    Shape1->setBrushColor(colour);
    Shape1->setPenColor(colour);
    // A screen reader hears the port's state, which the colour shows.
    Shape1->setAccessibleName(colour == OpenColour ? QStringLiteral("通讯口已打开")
                                                   : QStringLiteral("通讯口已关闭"));
}

void TForm1::OpenComClick(QObject*) {
    if (OpenCom->text() != OpenPortCaption) {
        // A network line is closed in the port's thread while the window goes
        // on drawing; bytes a stalled server never took are named in the log.
        const LineTransport::Closed closed = ComPort->stopComm();
        if (closed.neverLeft > 0) {
            StatusBar1->setPanelText(
                0,
                QStringLiteral("关闭时有 %1 字节未能发出（线路不接收数据）").arg(closed.neverLeft));
            m_traffic.note(TrafficLog::tr("closed: %1 bytes never left").arg(closed.neverLeft));
        }
        if (closed.loss)
            m_traffic.note(TrafficLog::tr("closed: %1; what it had not read is lost")
                               .arg(portLossWords(*closed.loss)));
        OpenCom->setText(OpenPortCaption);
        setIndicator(ClosedColour);
        return;
    }
    openComPort(ComboBox1->currentText());
}

void TForm1::openComPort(const QString& name) {
    ComPort->setCommName(name);
    ComPort->setBaudRate(9600);
    try {
        startComm(*ComPort);
    } catch (const CommError& error) {
        // The port stays closed and the operator may simply try again; the
        // status bar says why, without a box.
        showPortFault(error.message());
        return;
    }
    // A fault an earlier open showed is over.
    if (!m_portFaultShown.isEmpty() && StatusBar1->panelText(0) == m_portFaultShown)
        StatusBar1->setPanelText(0, QStringLiteral("回码："));
    StatusBar1->panel(0)->setToolTip(QString());
    m_portFaultShown.clear();
    ComPort->setParity(0);
    OpenCom->setText(ClosePortCaption);
    setIndicator(OpenColour);
    // A network line says in the traffic log what it is and who sets its
    // speed; its name, longer than the box, is whole in the box's tip.
    const bool network = isNetworkPort(ComPort->commName());
    const QString line = network ? lineDescriptionWords(ComPort->lineDescription()) : QString();
    m_traffic.setLineDescription(line);
    ComboBox1->setToolTip(line);
}

void TForm1::showPortFault(const QString& fault) {
    // A long port name (a network server's) is shortened in the middle to fit
    // the panel; the whole text is the panel's tip.
    QLabel* panel = StatusBar1->panel(0);
    const int room = StatusBar1->panelWidth(0) - 2 * panel->margin() - 8;
    const QString shown = panel->fontMetrics().horizontalAdvance(fault) <= room
                              ? fault
                              : panel->fontMetrics().elidedText(fault, Qt::ElideMiddle, room);
    StatusBar1->setPanelText(0, shown);
    panel->setToolTip(shown == fault ? QString() : fault);
    m_portFaultShown = shown;
}

void TForm1::ComPortLost(QObject*, const QString& Reason) {
    if (OpenCom->text() != ClosePortCaption) return;
    OpenCom->setText(OpenPortCaption);
    setIndicator(ClosedColour);
    m_dialogs->showMessage(QStringLiteral("通讯口 %1 已断开（%2）。\n请检查连接后重新打开通讯口。")
                               .arg(ComPort->commName(), Reason));
}

QString TForm1::lenderPortName() const {
    return m_lent || OpenCom->text() == ClosePortCaption ? ComPort->commName()
                                                         : ComboBox1->currentText();
}

QString TForm1::lendPort() {
    if (m_lent) return ComPort->commName();
    m_lent = true;
    m_lentWasOpen = OpenCom->text() == ClosePortCaption;
    QString name = ComboBox1->currentText();
    if (m_lentWasOpen) {
        name = ComPort->commName();
        ComPort->stopComm();
        OpenCom->setText(OpenPortCaption);
        setIndicator(ClosedColour);
    }
    OpenCom->setEnabled(false);
    ComboBox1->setEnabled(false);
    m_panelBeforeLending = StatusBar1->panelText(0);
    StatusBar1->setPanelText(0, QStringLiteral("通讯口已借给现场批量设置"));
    Shape1->setAccessibleName(QStringLiteral("通讯口已借给现场批量设置"));
    return name;
}

void TForm1::takeBackPort() {
    if (!m_lent) return;
    m_lent = false;
    OpenCom->setEnabled(true);
    ComboBox1->setEnabled(true);
    StatusBar1->setPanelText(0, m_panelBeforeLending);
    setIndicator(ClosedColour);
    if (m_lentWasOpen) guarded([&] { openComPort(ComPort->commName()); });
}

} // namespace winscreen
