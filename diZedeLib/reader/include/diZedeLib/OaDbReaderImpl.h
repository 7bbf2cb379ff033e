// The state of one opened database file, read directly by the decoders and the text report.
#pragma once

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/DataTableMap.h>
#include <diZedeLib/FileFormat.h>
#include <diZedeLib/PcellDefs.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/insts/InstRecords.h>
#include <diZedeLib/shapes/ShapeDecode.h>
#include <diZedeLib/tables/ObjectTables.h>

#include <QByteArray>
#include <QString>

namespace oa {

constexpr qint64 kDefaultMaxFileBytes = qint64(256) << 20;

// Ceilings applied to untrusted files.
struct ReaderLimits {
    qint64 maxFileBytes = kDefaultMaxFileBytes;            // larger files are refused
    qint64 maxExpandedBytes = qint64(1) << 30;             // total output of a decompression
};

// Header fields, string table, map and index come from the records of the steps that fill them.
struct OaDbReaderImpl : DbHeader, StringTable, DataTableIndex {
    ByteReader reader;   // cursor over the working image (the expanded one after an expansion)
    QByteArray fileImage; // the whole file; replaced in place by an expansion
    QString path;
    QString lastError;
    bool fileMissing = false; // the last open found no file (openRegularFile: no regular file) at its path
    bool opened = false;
    bool bodyExpanded = false;
    bool shapesDecoded = false;
    bool instancesDecoded = false;
    bool objectTablesDecoded = false;  // every list of the object-table step
    ObjectLists objectListsDecoded = 0; // the lists of the step decoded so far
    ObjectLists objectListsWanted = 0;  // the lists the running object-table step is to add
    QString warning;      // a problem the open passed over (expansion, string table; else header fields, map)
    ShapeDecodeResult shapeLists;      // shapes, layer-purpose and layer headers (shape step)
    InstViaDecodeResult instanceLists; // instances, vias, via parameters (instance step)
    ObjectTableLists objectLists;      // every object table (object-table step)
    PythonCellDef pythonCellDef;
    bool pythonCellDefDone = false;
    SkillPcellDef skillPcellDef;
    bool skillPcellDefDone = false;   // the definition found (its parts not parsed yet)
    bool skillPcellPartsDone = false; // and its procedure, generated view and parameters parsed
    ReaderLimits limits;
    // Whether an open builds the object-table index; like the limits, kept from open to open.
    bool indexesObjectTables = true;

    // Whether objectLists holds the lists named.
    bool holdsObjectLists(ObjectLists lists) const
    {
        return objectTablesDecoded || (objectListsDecoded & lists) == lists;
    }
};

} // namespace oa
