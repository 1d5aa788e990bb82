#pragma once
// Walks and patches the records of a workbook stream, for tests that look
// inside a written file or build damaged ones.
#include <QByteArray>
#include <QFile>
#include <vector>

#include "exchange/BiffWriter.h"
#include "exchange/CompoundFile.h"

namespace biff {

struct Record {
    unsigned type = 0;
    qsizetype offset = 0;  // of the record header in the stream
    QByteArray body;
};

inline unsigned u16(const QByteArray& b, qsizetype at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

inline void setU16(QByteArray& b, qsizetype at, unsigned v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline std::vector<Record> records(const QByteArray& stream)
{
    std::vector<Record> out;
    qsizetype pos = 0;
    while (pos + 4 <= stream.size()) {
        const unsigned type = u16(stream, pos);
        const unsigned size = u16(stream, pos + 2);
        if (pos + 4 + size > stream.size())
            break;
        out.push_back({type, pos, stream.mid(pos + 4, size)});
        pos += 4 + size;
    }
    return out;
}

// The stream of a workbook file.
inline QByteArray streamOf(const QByteArray& file)
{
    const auto s = exchange::cfb::readWorkbookStream(file);
    return s ? s->data : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace biff
