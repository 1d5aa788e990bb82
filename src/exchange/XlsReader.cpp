#include "exchange/XlsReader.h"

#include "exchange/BiffCheck.h"
#include "exchange/CompoundFile.h"

#include <QFile>
#include <QTemporaryFile>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <freexl.h>

namespace exchange {

std::optional<QString> numberText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return std::nullopt;
    // Round to 15 significant digits first, as Excel shows the number.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    double rounded = std::strtod(buffer, nullptr);
    if (rounded == 0)
        rounded = 0;  // no "-0"
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

namespace {

void setError(ReadError* error, ReadError value)
{
    if (error)
        *error = value;
}

ReadError fromCheck(StreamCheck::Result r)
{
    switch (r) {
    case StreamCheck::Result::Ok: return ReadError::None;
    case StreamCheck::Result::Damaged: return ReadError::Damaged;
    case StreamCheck::Result::OldFormat: return ReadError::OldFormat;
    case StreamCheck::Result::Encrypted: return ReadError::Encrypted;
    case StreamCheck::Result::TooLarge: return ReadError::TooManyCells;
    }
    return ReadError::Damaged;
}

CellValue fromLibrary(const FreeXL_CellValue& v)
{
    CellValue c;
    switch (v.type) {
    case FREEXL_CELL_INT:
        c.kind = CellValue::Kind::Number;
        c.number = v.value.int_value;
        c.text = QString::number(v.value.int_value);
        break;
    case FREEXL_CELL_DOUBLE:
        c.number = v.value.double_value;
        if (std::optional<QString> t = numberText(v.value.double_value)) {
            c.kind = CellValue::Kind::Number;
            c.text = *t;
        } else {
            c.kind = CellValue::Kind::Invalid;
        }
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        c.text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
        c.kind = c.text.isEmpty() ? CellValue::Kind::Empty : CellValue::Kind::Text;
        break;
    default:
        break;
    }
    return c;
}

}  // namespace

XlsFile::~XlsFile()
{
    if (handle_)
        freexl_close(handle_);
}

std::unique_ptr<XlsFile> XlsFile::open(const QString& path, ReadError* error)
{
    setError(error, ReadError::None);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, ReadError::FileMissing);
        return nullptr;
    }
    if (file.size() > kMaxImportFileBytes) {
        setError(error, ReadError::FileTooLarge);
        return nullptr;
    }
    // One byte more than the size tells whether the file grew meanwhile.
    const QByteArray bytes = file.read(file.size() + 1);
    if (bytes.size() > kMaxImportFileBytes) {
        setError(error, ReadError::FileTooLarge);
        return nullptr;
    }
    file.close();
    if (!cfb::hasSignature(bytes)) {
        setError(error, ReadError::NotWorkbook);
        return nullptr;
    }
    const std::optional<cfb::WorkbookStream> stream = cfb::readWorkbookStream(bytes);
    if (!stream) {
        setError(error, ReadError::Damaged);
        return nullptr;
    }
    const StreamCheck check = checkWorkbookStream(stream->data, stream->fromMiniStream);
    if (!check.ok()) {
        setError(error, fromCheck(check.result));
        return nullptr;
    }

    // The library reads by path: give it a private copy of the checked bytes.
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        setError(error, ReadError::FileMissing);
        return nullptr;
    }
    std::unique_ptr<XlsFile> xls(new XlsFile);
    const QByteArray localPath = QFile::encodeName(copy.fileName());
    const int rc = freexl_open(localPath.constData(), &xls->handle_);
    if (rc != FREEXL_OK || !xls->handle_) {
        // A handle left after a failure is closed by the destructor.
        setError(error, ReadError::Damaged);
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls->handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        setError(error, ReadError::Encrypted);
        return nullptr;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls->handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        setError(error, ReadError::Damaged);
        return nullptr;
    }
    for (unsigned int i = 0; i < sheets && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls->handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            setError(error, ReadError::Damaged);
            return nullptr;
        }
        xls->sheetNames_.append(name ? QString::fromUtf8(name) : QString());
    }
    return xls;
}

std::optional<SheetTable> XlsFile::readSheet(const QString& name, ReadError* error)
{
    setError(error, ReadError::None);
    const qsizetype index = [&] {
        for (qsizetype i = 0; i < sheetNames_.size(); ++i)
            if (sheetNames_[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    }();
    if (index < 0) {
        setError(error, ReadError::NoSuchSheet);
        return std::nullopt;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) {
        setError(error, ReadError::Damaged);
        return std::nullopt;
    }
    SheetTable table;
    table.name = sheetNames_[index];
    table.rows.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<CellValue> row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK) {
                setError(error, ReadError::Damaged);
                return std::nullopt;
            }
            row.push_back(fromLibrary(v));
        }
        // Empty cells at the end of a row are not kept: a sheet may declare
        // far more columns than it fills.
        while (!row.empty() && row.back().kind == CellValue::Kind::Empty)
            row.pop_back();
        row.shrink_to_fit();
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace exchange
