// The object-table decoders, one per table kind; each reads one table into ctx.results.
#pragma once

#include "TableContext.h"

namespace oa {

// Properties and parameters.
void decodePropTable(TableContext &ctx, const FileTocEntry &entry);
void decodeDesignParamTable(TableContext &ctx, const FileTocEntry &entry);
void decodeTechParamTable(TableContext &ctx, const FileTocEntry &entry);

// Connectivity.
void decodeNetTable(TableContext &ctx, const FileTocEntry &entry);
void decodeTermTable(TableContext &ctx, const FileTocEntry &entry);
void decodeInstTermTable(TableContext &ctx, const FileTocEntry &entry);
void decodePinTable(TableContext &ctx, const FileTocEntry &entry);
void decodeGlobalMemTable(TableContext &ctx, const FileTocEntry &entry);
void decodeConnectDefTable(TableContext &ctx, const FileTocEntry &entry);
void decodeVectorInstDefTable(TableContext &ctx, const FileTocEntry &entry);
// The signal type of a net whose name starts a connect definition's default name, 0 for none.
quint8 connectDefSigType(const TableContext &ctx, const QString &netName);

// Structure and figures.
void decodeModuleTable(TableContext &ctx, const FileTocEntry &entry);
void decodeBlockTable(TableContext &ctx, const FileTocEntry &entry);
void decodeOccurrenceTable(TableContext &ctx, const FileTocEntry &entry);
void decodeBoundaryTable(TableContext &ctx, const FileTocEntry &entry);
void decodeBlockageTable(TableContext &ctx, const FileTocEntry &entry);
void decodeGuideTable(TableContext &ctx, const FileTocEntry &entry);
void decodeFigGroupTable(TableContext &ctx, const FileTocEntry &entry);
void decodeFigGroupMemTable(TableContext &ctx, const FileTocEntry &entry);

// Groups and application objects.
void decodeGroupTable(TableContext &ctx, const FileTocEntry &entry);
void decodeGroupMemTable(TableContext &ctx, const FileTocEntry &entry);
void decodeGroupDefTable(TableContext &ctx, const FileTocEntry &entry);
void decodeAppObjectTable(TableContext &ctx, const FileTocEntry &entry);
void decodeAppDefColumn(TableContext &ctx, const FileTocEntry &entry);
void decodeNameTable(TableContext &ctx);

// Technology layers, purposes, values, constraints and named rows.
void decodeLayerTable(TableContext &ctx, const FileTocEntry &entry);
void decodePurposeTable(TableContext &ctx, const FileTocEntry &entry);
void decodeValueTable(TableContext &ctx, const FileTocEntry &entry);
void decodeConstraintTable(TableContext &ctx, const FileTocEntry &entry);
void decodeConstraintGroupMemTable(TableContext &ctx, const FileTocEntry &entry);
void decodeNamedTechRows(TableContext &ctx, const FileTocEntry &entry);
void scanViewTypeUnits(TableContext &ctx);
// The text of every value of results.values, from the sub-tables of the file's first Value table.
void resolveValueTexts(TableContext &ctx);
// Minimum widths and spacings of the technology layers from their constraints.
void resolveNamesAndConstraints(TableContext &ctx);
// The text of value k of a value sub-type, once resolveValueTexts loaded its sub-table.
QString techValueText(TableContext &ctx, quint8 subType, quint32 k);

// Technology vias and features.
void decodeViaDefTable(TableContext &ctx, const FileTocEntry &entry);
void decodeViaSpecTable(TableContext &ctx, const FileTocEntry &entry);
void decodeFeatureTable(TableContext &ctx, const FileTocEntry &entry);
void decodeFeaturePolicyTable(TableContext &ctx, const FileTocEntry &entry);
void decodeTechFeatureTable(TableContext &ctx, const FileTocEntry &entry);
void decodeTechFeaturePolicyTable(TableContext &ctx, const FileTocEntry &entry);
// The name of a feature id the file does not name ("FigGroup", ...), empty for an unknown id.
QString featureName(quint32 id);

// The whole step on a context.
void decodeObjectTables(TableContext &ctx);

} // namespace oa
