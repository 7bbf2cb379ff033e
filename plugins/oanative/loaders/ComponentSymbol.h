// A component's symbol as the component signals: shapes, ports, texts and labels.
#pragma once

#include <diZedeLib/shapes/ShapeRecord.h>

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

class LoaderOwner;
namespace oa {
class OaDbReader;
}

// Emits the symbol of an opened design: description data, shapes, ports, labels and the offset.
void loadComponentCdf(LoaderOwner *owner, const QString &component, const QString &cell,
                      oa::OaDbReader &reader, const QStringList &globalNets, bool verbose);

// Text placement and labels of symbols; text is what the shape shows (a text display keeps no string).
void emitSymbolText(LoaderOwner *owner, const oa::ShapeRecord &shape, const QString &colour,
                    const QString &text);
void emitEvalText(LoaderOwner *owner, const oa::ShapeRecord &shape, const QString &colour, bool colourDiffers,
                  const QString &cell);
QString labelHeader(const oa::ShapeRecord &shape, const QString &colour, bool colourDiffers);
