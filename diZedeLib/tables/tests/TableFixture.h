// Test helper: hand-made images of object tables with their TOC entries, map and string table.
#pragma once

#include "ImageBuilder.h"

#include "../src/TableDecoders.h"

#include <diZedeLib/tables/ObjectTables.h>

#include <QByteArray>
#include <QHash>
#include <QList>

#include <memory>

namespace tabletest {

using oatest::Column;

// A column of one raw native u32 (the row-count members 2 and 3).
QByteArray word(quint32 v);
// A column array of width 4 holding the given stored values.
QByteArray words(const QList<quint32> &stored);
// A kind column (member 0x103): one header word, then width-2 elements.
QByteArray kinds(const QList<quint16> &values);
// A table block placed at a multiple of 8 with every column at a multiple of 8.
QByteArray block(quint32 rowCount, const QList<Column> &columns);
// A member column that holds a nested table whose member 0x300 carries raw bytes after one word.
QByteArray subTable(const QByteArray &payload);
// A table block; rows becomes member 2's row count unless withCount is false.
QByteArray table(quint32 rows, QList<Column> columns, bool withCount = true);

struct TestImage {
    QByteArray image = QByteArray(8, '\0');
    QList<oa::FileTocEntry> toc;
    QHash<quint64, quint32> map;
    QList<oa::StringEntry> strings;

    // Appends the block at the next multiple of 8 and lists it under dataID with the code.
    oa::FileTocEntry add(quint64 dataID, quint32 code, const QByteArray &block, bool mapped = true);
    // Adds the text to the string table; returns its key.
    quint32 text(const QString &t);
    // A decoder context on the image after the whole object-table step has run.
    std::unique_ptr<oa::TableContext> decode(quint16 dbType, bool swapped = false) const;
};

} // namespace tabletest
