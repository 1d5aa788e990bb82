#pragma once
// The .xls import as it was before the own reader: the container and record
// checks, then FreeXL reading a private copy of the checked file. Kept only
// to time it beside the own reader in one run.
#include "exchange/XlsReader.h"

#include <QString>
#include <memory>
#include <optional>

namespace legacy {

class FreeXlFile {
public:
    ~FreeXlFile();
    FreeXlFile(const FreeXlFile&) = delete;
    FreeXlFile& operator=(const FreeXlFile&) = delete;

    static std::unique_ptr<FreeXlFile> open(const QString& path, exchange::ReadError* error);
    QStringList sheetNames() const { return sheetNames_; }
    std::optional<exchange::SheetTable> readSheet(const QString& name, exchange::ReadError* error);

private:
    FreeXlFile() = default;
    const void* handle_ = nullptr;
    QStringList sheetNames_;
};

}  // namespace legacy
