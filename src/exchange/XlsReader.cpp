/*
 * Opens an .xls file the user picked and reads its sheets. open limits the size and reads the file
 * once, then hands the bytes to fromBytes. fromBytes sorts out files that are not workbooks or use
 * an older format, reads the compound-file container, handles decryption and reads the workbook
 * globals. It keeps the decrypted stream and the globals for later calls. readSheet finds a sheet
 * by name and parses its records from the offset the globals recorded, so sheetNames_ must stay in
 * the same order as globals_->sheets.
 */
#include "exchange/XlsReader.h"

#include "exchange/BiffDecryption.h"
#include "exchange/BiffReader.h"
#include "exchange/CompoundFile.h"

#include <QFile>

namespace exchange {

namespace {

void setError(ReadError* error, ReadError value)
{
    if (error)
        *error = value;
}

// The first record of an Excel 2.1 to 4.0 file, which has no compound-file
// container: BOF (0x0009, 0x0209, 0x0409) with a body of a few bytes.
bool isBareOldWorkbook(const QByteArray& bytes)
{
    // Eight bytes is a 4-byte record header plus the smallest body of 4.
    if (bytes.size() < 8)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The first two bytes are the record type in little-endian order, so 0x09 followed by 0x00,
    // 0x02 or 0x04 matches one of the three BOF codes.
    const bool bof = b[0] == 0x09 && (b[1] == 0x00 || b[1] == 0x02 || b[1] == 0x04);
    // The body length is little-endian: bytes 0x06 0x00 give 6, which is accepted.
    const unsigned length = b[2] | (b[3] << 8);
    return bof && length >= 4 && length <= 16;
}

}  // namespace

XlsFile::XlsFile() = default;
XlsFile::~XlsFile() = default;

std::unique_ptr<XlsFile> XlsFile::open(const QString& path, ReadError* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, ReadError::FileMissing);
        return nullptr;
    }
    // Checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > kMaxImportFileBytes) {
        setError(error, ReadError::FileTooLarge);
        return nullptr;
    }
    // One byte more than the size tells whether the file grew meanwhile.
    const QByteArray bytes = file.read(file.size() + 1);
    // The extra byte makes a file that grew past the limit while it was read fail here too.
    if (bytes.size() > kMaxImportFileBytes) {
        setError(error, ReadError::FileTooLarge);
        return nullptr;
    }
    return fromBytes(bytes, error);
}

std::unique_ptr<XlsFile> XlsFile::fromBytes(const QByteArray& bytes, ReadError* error)
{
    // Cleared first, so a successful return leaves None.
    setError(error, ReadError::None);
    if (!cfb::hasSignature(bytes)) {
        setError(error, isBareOldWorkbook(bytes) ? ReadError::OldFormat : ReadError::NotWorkbook);
        return nullptr;
    }
    std::optional<cfb::WorkbookStream> stream = cfb::readWorkbookStream(bytes);
    if (!stream) {
        setError(error, ReadError::Damaged);
        return nullptr;
    }
    // Only a refused decryption stops the read. Any other outcome goes on with the stream data as
    // decryptWorkbook left it, and the records are read with the decrypted flag set when it
    // decrypted them.
    const biff8::Encryption encryption = biff8::decryptWorkbook(&stream->data);
    if (encryption == biff8::Encryption::Refused) {
        setError(error, ReadError::Encrypted);
        return nullptr;
    }
    std::unique_ptr<XlsFile> xls(new XlsFile);
    xls->globals_ = std::make_unique<biff8::Globals>();
    const bool decrypted = encryption == biff8::Encryption::Decrypted;
    if (const ReadError e = biff8::readGlobals(stream->data, xls->globals_.get(), decrypted); e != ReadError::None) {
        setError(error, e);
        return nullptr;
    }
    // The stream is kept only once the globals are read, because readSheet parses it at the
    // offsets they hold.
    xls->stream_ = std::move(stream->data);
    // Index i here and in globals_->sheets is the same sheet, which readSheet relies on.
    for (const biff8::Globals::Sheet& s : xls->globals_->sheets)
        xls->sheetNames_.append(s.name);
    return xls;
}

std::optional<SheetTable> XlsFile::readSheet(const QString& name, ReadError* error)
{
    setError(error, ReadError::None);
    for (qsizetype i = 0; i < sheetNames_.size(); ++i) {
        if (sheetNames_[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        SheetTable table;
        table.name = sheetNames_[i];
        // Reset so a position from an earlier failed read never outlives a later read.
        unreadableCell_ = CellPosition();
        const ReadError e = biff8::readSheet(stream_, *globals_, globals_->sheets[i].offset, &table, &unreadableCell_);
        if (e != ReadError::None) {
            setError(error, e);
            return std::nullopt;
        }
        return table;
    }
    setError(error, ReadError::NoSuchSheet);
    return std::nullopt;
}

}  // namespace exchange
