#pragma once
// Builds a small PE file with one resource section holding a version record,
// laid out by hand from the PE format, for the version reader's tests.

#include <QByteArray>
#include <QtEndian>

namespace winscreen::test {

struct PeOptions {
    quint16 version[4] = {2, 2, 1, 0};
    bool pe32plus = false;
    bool withVersionResource = true; // false: a resource of another type
    quint32 signature = 0xFEEF04BD;
};

inline void put16(QByteArray& b, int at, quint32 v) {
    qToLittleEndian<quint16>(quint16(v), b.data() + at);
}
inline void put32(QByteArray& b, int at, quint32 v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}

inline QByteArray buildPe(const PeOptions& o = {}) {
    constexpr int PeAt = 0x40, RawAt = 0x200, Rva = 0x1000;
    const int optionalSize = o.pe32plus ? 240 : 224;
    const int sectionTable = PeAt + 4 + 20 + optionalSize;
    constexpr int RecordAt = 0x58, RecordSize = 40 + 52;
    const int resourceSize = RecordAt + RecordSize;
    QByteArray b(RawAt + resourceSize, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, PeAt);
    b.replace(PeAt, 4, QByteArray("PE\0\0", 4));
    const int coff = PeAt + 4;
    put16(b, coff, o.pe32plus ? 0x8664 : 0x14C);
    put16(b, coff + 2, 1);             // one section
    put16(b, coff + 16, optionalSize); // size of the optional header
    const int opt = coff + 20;
    put16(b, opt, o.pe32plus ? 0x20B : 0x10B);
    const int countAt = o.pe32plus ? 108 : 92, dirs = o.pe32plus ? 112 : 96;
    put32(b, opt + countAt, 16);
    put32(b, opt + dirs + 8 * 2, Rva); // resource table
    put32(b, opt + dirs + 8 * 2 + 4, resourceSize);
    b.replace(sectionTable, 5, ".rsrc");
    put32(b, sectionTable + 8, resourceSize);
    put32(b, sectionTable + 12, Rva);
    put32(b, sectionTable + 16, resourceSize);
    put32(b, sectionTable + 20, RawAt);
    // Resource tree: type -> name -> language -> data entry.
    const int r = RawAt;
    put16(b, r + 14, 1);
    put32(b, r + 16, o.withVersionResource ? 16 : 6); // RT_VERSION, or RT_STRING
    put32(b, r + 20, 0x80000000u | 0x18);
    put16(b, r + 0x18 + 14, 1);
    put32(b, r + 0x18 + 16, 1);
    put32(b, r + 0x18 + 20, 0x80000000u | 0x30);
    put16(b, r + 0x30 + 14, 1);
    put32(b, r + 0x30 + 16, 0x804);
    put32(b, r + 0x30 + 20, 0x48);
    put32(b, r + 0x48, Rva + RecordAt);
    put32(b, r + 0x48 + 4, RecordSize);
    // VS_VERSIONINFO with its fixed part.
    const int v = r + RecordAt;
    put16(b, v, RecordSize);
    put16(b, v + 2, 52);
    const char16_t key[] = u"VS_VERSION_INFO";
    for (int i = 0; i < 16; ++i)
        put16(b, v + 6 + 2 * i, key[i]);
    const int fixed = v + 40;
    put32(b, fixed, o.signature);
    put32(b, fixed + 4, 0x00010000);
    put32(b, fixed + 8, quint32(o.version[0]) << 16 | o.version[1]);
    put32(b, fixed + 12, quint32(o.version[2]) << 16 | o.version[3]);
    return b;
}

} // namespace winscreen::test
