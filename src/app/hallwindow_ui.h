#pragma once
// The controls of the hall window ("现场批量设置"), apart from what they do:
// made and laid out by setupUi, named as its handlers and tests know them.
// THallWindow inherits it, so every name stays a member.

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QWidget;

namespace winscreen {

struct Ui_HallWindow {
    void setupUi(QWidget* window);

    // The sheet: its file and form, a workbook's sheets, its lines and glyph files.
    QPushButton* OpenSheetButton; // "打开表格…"
    QPushButton* TemplateButton;  // "新建表格模板…"
    QLabel* SheetFileLabel;       // the file, its form and its row count
    QLabel* SheetLabel;           // "工作表：", shown for a workbook of several sheets
    QComboBox* SheetBox;
    QLabel* LinesLabel;  // the lines the rows hang on
    QLabel* GlyphsLabel; // the glyph files the rows need
    // How long a parameter change waits, and how often it tries again.
    QSpinBox* RetriesBox;
    QSpinBox* TimeoutBox;
    // "旧地址无应答时也在新地址重试": every other try to the new address
    // (off: a screen already there would be reprogrammed too).
    QCheckBox* RetryAtNewBox;
    // The rows, each with its outcome (a THallTable).
    QTableView* Table;
    // The run: rows done of rows to run, and what happened.
    QProgressBar* Progress;
    QLabel* CountLabel;
    QLabel* StatusLabel;
    QPushButton* RunButton;       // "运行"
    QPushButton* StopButton;      // "停止"
    QPushButton* AgainButton;     // "重新运行失败的行"
    QPushButton* SaveSheetButton; // "保存表格": the cells changed in the table, into the sheet
    // The current row's detail, whole and wrapped, under the table.
    QLabel* DetailLabel;
    // "查找：" (Ctrl+F): an address or a window number; Return finds the next row.
    QLabel* FindLabel;
    QLineEdit* FindEdit;
    // "添加行" (Ctrl++) after the last row; "删除行" (Ctrl+-) the rows chosen.
    QPushButton* AddRowButton;
    QPushButton* RemoveRowButton;
    QPushButton* SaveButton;   // "保存结果…"
    QPushButton* ReportButton; // "交接报告…": a run's report for the customer
    QPushButton* CloseButton;  // "关闭"
};

} // namespace winscreen
