/*
 * Finds the version numbers of a Windows program by walking the PE structure in its bytes. PeImage
 * reads the headers first, because they yield the resource address and the sections that turn
 * image addresses into file offsets. It then goes down three levels of the resource tree to a data
 * entry and checks the version record found there. Reads go through Bytes, which refuses those
 * past the end, so a cut-off structure ends as nullopt, and fileVersionText turns that into its
 * fallback text.
 */
#include "files/versioninfo.h"

#include "files/safefile.h"

#include <QFile>

#include <vector>

namespace winscreen {

namespace {

// Little-endian reads that refuse to pass the end of the bytes.
class Bytes {
public:
    explicit Bytes(QByteArrayView data)
        : m_data(data) {}
    // The offset is compared first, so the subtraction cannot wrap, and no sum is formed that
    // could overflow. With 100 bytes, offset 98 and size 2 pass, while offset 99 and size 2 do
    // not.
    bool has(quint64 offset, quint64 size) const {
        return offset <= quint64(m_data.size()) && size <= quint64(m_data.size()) - offset;
    }
    bool u16(quint64 offset, quint32* v) const {
        if (!has(offset, 2)) return false;
        *v = quint32(byte(offset)) | quint32(byte(offset + 1)) << 8;
        return true;
    }
    bool u32(quint64 offset, quint32* v) const {
        quint32 lo = 0, hi = 0;
        if (!u16(offset, &lo) || !u16(offset + 2, &hi)) return false;
        *v = lo | hi << 16;
        return true;
    }

private:
    // Does no check of its own; has() must have accepted the offset first.
    quint8 byte(quint64 i) const { return static_cast<quint8>(m_data[qsizetype(i)]); }
    QByteArrayView m_data;
};

// The largest program file looked at; it is mapped, not read.
constexpr qint64 MaxImageBytes = qint64(1) << 30;
constexpr quint32 ResourceTableIndex = 2; // data directory of the resources
constexpr quint32 RtVersion = 16;
constexpr quint32 FixedInfoSignature = 0xFEEF04BD;
// Set in an entry's offset field when it leads to another directory; the other bits are the offset
// from the start of the tree.
constexpr quint32 SubdirectoryBit = 0x80000000u;

struct Section {
    quint32 virtualAddress, virtualSize, rawSize, rawOffset;
};

// Holds a view, not a copy, so the image bytes must outlive this object.
class PeImage {
public:
    explicit PeImage(QByteArrayView data)
        : m_bytes(data) {}

    std::optional<FileVersion> version() {
        if (!readHeaders()) return std::nullopt;
        quint64 tree = 0;
        if (!fileOffset(m_resourceRva, &tree)) return std::nullopt;
        // Type RT_VERSION, then its first name, then its first language.
        quint32 entry = 0;
        if (!findEntry(tree, 0, RtVersion, true, &entry) || !(entry & SubdirectoryBit))
            return std::nullopt;
        quint32 next = 0;
        if (!findEntry(tree, entry & ~SubdirectoryBit, 0, false, &next) ||
            !(next & SubdirectoryBit))
            return std::nullopt;
        quint32 leaf = 0;
        if (!findEntry(tree, next & ~SubdirectoryBit, 0, false, &leaf) || (leaf & SubdirectoryBit))
            return std::nullopt;
        quint32 dataRva = 0, dataSize = 0;
        // Directory offsets count from the tree, but the data entry holds an address of the loaded
        // image, so it has to go through fileOffset as the tree's own address did.
        if (!m_bytes.u32(tree + leaf, &dataRva) || !m_bytes.u32(tree + leaf + 4, &dataSize))
            return std::nullopt;
        quint64 record = 0;
        if (!fileOffset(dataRva, &record) || !m_bytes.has(record, dataSize)) return std::nullopt;
        return fixedInfo(record, dataSize);
    }

private:
    bool readHeaders() {
        quint32 mz = 0, peOffset = 0, signature = 0;
        // The file starts with the letters MZ, and the field at 0x3C says where the PE signature
        // stands.
        if (!m_bytes.u16(0, &mz) || mz != 0x5A4D || !m_bytes.u32(0x3C, &peOffset)) return false;
        if (!m_bytes.u32(peOffset, &signature) || signature != 0x00004550) return false;
        const quint64 coff = quint64(peOffset) + 4;
        quint32 sectionCount = 0, optionalSize = 0, magic = 0;
        if (!m_bytes.u16(coff + 2, &sectionCount) || !m_bytes.u16(coff + 16, &optionalSize))
            return false;
        const quint64 optional = coff + 20;
        if (!m_bytes.u16(optional, &magic)) return false;
        quint64 countAt = 0, directories = 0;
        if (magic == 0x10B) { // PE32
            countAt = 92;
            directories = 96;
        } else if (magic == 0x20B) { // PE32+
            countAt = 108;
            directories = 112;
        } else {
            return false;
        }
        quint32 directoryCount = 0;
        if (!m_bytes.u32(optional + countAt, &directoryCount) ||
            directoryCount <= ResourceTableIndex)
            return false;
        // The resource entry must lie inside the declared optional header, 96 + 24 = 120 bytes for
        // PE32 and 136 for PE32+; otherwise bytes of the section table would be taken for it.
        if (directories + 8 * (ResourceTableIndex + 1) > optionalSize) return false;
        if (!m_bytes.u32(optional + directories + 8 * ResourceTableIndex, &m_resourceRva) ||
            m_resourceRva == 0)
            return false;
        // The section table follows the optional header at its declared size, with 40 bytes for
        // each section.
        const quint64 table = optional + optionalSize;
        for (quint32 i = 0; i < sectionCount; ++i) {
            const quint64 s = table + 40ull * i;
            Section sec{};
            if (!m_bytes.u32(s + 8, &sec.virtualSize) ||
                !m_bytes.u32(s + 12, &sec.virtualAddress) || !m_bytes.u32(s + 16, &sec.rawSize) ||
                !m_bytes.u32(s + 20, &sec.rawOffset))
                return false;
            m_sections.push_back(sec);
        }
        return true;
    }

    // The file offset of an address of the loaded image; only bytes the file holds count.
    bool fileOffset(quint32 rva, quint64* offset) const {
        for (const Section& s : m_sections) {
            // A section at address 0x3000 with 0x200 raw bytes at file offset 0x800 puts 0x3010 at
            // 0x810; 0x3200 is already outside it.
            if (rva >= s.virtualAddress && quint64(rva) - s.virtualAddress < s.rawSize) {
                *offset = quint64(s.rawOffset) + (rva - s.virtualAddress);
                return m_bytes.has(*offset, 1);
            }
        }
        return false;
    }

    // In the resource directory at tree + dir: the entry with the given id, or the
    // first entry when byId is false. Gives the entry's offset field.
    bool findEntry(quint64 tree, quint32 dir, quint32 id, bool byId, quint32* target) const {
        quint32 named = 0, ids = 0;
        const quint64 at = tree + dir;
        if (!m_bytes.u16(at + 12, &named) || !m_bytes.u16(at + 14, &ids)) return false;
        const quint32 count = named + ids;
        for (quint32 i = 0; i < count; ++i) {
            const quint64 e = at + 16 + 8ull * i;
            quint32 name = 0;
            // The target is overwritten for each entry passed, so it means something only when the
            // result is true.
            if (!m_bytes.u32(e, &name) || !m_bytes.u32(e + 4, target)) return false;
            // Named entries come first, and their first field locates a string, so it must not be
            // compared with an id.
            if (!byId || (i >= named && name == id)) return true;
        }
        return false;
    }

    // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO" in
    // UTF-16, padding to 4 bytes, then VS_FIXEDFILEINFO.
    std::optional<FileVersion> fixedInfo(quint64 record, quint32 size) const {
        static constexpr char16_t Key[] = u"VS_VERSION_INFO";
        quint32 valueLength = 0;
        if (size < 6 || !m_bytes.u16(record + 2, &valueLength) || valueLength < 52)
            return std::nullopt;
        quint64 p = record + 6;
        for (char16_t k : Key) { // the key and its terminating zero
            quint32 c = 0;
            if (!m_bytes.u16(p, &c) || c != k) return std::nullopt;
            p += 2;
        }
        // Six bytes of header and 32 of key end at 38, which rounds up to 40. The record's own
        // place in the file plays no part in the rounding.
        p = record + ((p - record + 3) & ~quint64(3)); // aligned from the record's start
        quint32 signature = 0, ms = 0, ls = 0;
        if (p + 52 > record + size || !m_bytes.u32(p, &signature) ||
            signature != FixedInfoSignature || !m_bytes.u32(p + 8, &ms) ||
            !m_bytes.u32(p + 12, &ls))
            return std::nullopt;
        // Each 32-bit half packs two numbers, the higher one on top: 0x00020002 and 0x00010000
        // give 2.2.1.0.
        return FileVersion{quint16(ms >> 16), quint16(ms & 0xFFFF), quint16(ls >> 16),
                           quint16(ls & 0xFFFF)};
    }

    Bytes m_bytes;
    quint32 m_resourceRva = 0;
    std::vector<Section> m_sections;
};

} // namespace

std::optional<FileVersion> readFileVersion(QByteArrayView image) {
    return PeImage(image).version();
}

QString fileVersionText(const QString& path) {
    std::optional<FileVersion> version;
    QFile f;
    // Only a regular file is looked at: a FIFO in its place would block for ever.
    if (openRegularFile(f, path, MaxImageBytes).ok()) {
        // Mapped, not read, so a large file costs no memory.
        if (const uchar* mapped = f.size() > 0 ? f.map(0, f.size()) : nullptr) {
            version = readFileVersion(QByteArrayView(mapped, f.size()));
            f.unmap(const_cast<uchar*>(mapped));
        } else {
            // Reached when mapping fails or the file is empty. Only the first 64 MiB are read
            // here, so a version record beyond them is not found.
            version = readFileVersion(f.read(64 * 1024 * 1024));
        }
    }
    if (!version) return QStringLiteral("1.0.0.0");
    return QStringLiteral("%1.%2.%3.%4")
        .arg((*version)[0])
        .arg((*version)[1])
        .arg((*version)[2])
        .arg((*version)[3]);
}

} // namespace winscreen
