// Workbook bytes of any shape: the reader never crashes, and what it gives
// holds together (a number for every row, in order; a refused cell inside
// the rows).
#include "sheets/xlsx.h"

#include <cstdlib>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Outcome<XlsxSheet> sheet = readXlsx(bytes);
    if (!sheet) return 0;
    if (sheet->rowNumbers.size() != sheet->rows.size()) std::abort();
    for (qsizetype i = 1; i < sheet->rowNumbers.size(); ++i)
        if (sheet->rowNumbers[i] <= sheet->rowNumbers[i - 1]) std::abort();
    for (auto it = sheet->refused.cbegin(); it != sheet->refused.cend(); ++it)
        if (it.key().y() < 0 || it.key().y() >= sheet->rows.size() || it.key().x() < 0 ||
            it.value().isEmpty())
            std::abort();
    return 0;
}
