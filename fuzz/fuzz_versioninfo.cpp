// Files of any content as "Kivolux.exe": the version reader only ever reads
// inside the bytes it is given (the address sanitizer checks every access).
#include "files/versioninfo.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so a read one byte past the end is caught.
    std::vector<char> copy(data, data + size);
    (void)readFileVersion(QByteArrayView(copy.data(), static_cast<qsizetype>(copy.size())));
    return 0;
}
