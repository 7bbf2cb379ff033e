// Texts and evaluated labels of a component's symbol: placement and the host's label syntax.
#include "loaders/ComponentSymbol.h"
#include "loaders/SymbolGeometry.h"

#include "loaders/LoaderOwner.h"

#include <diZedeLib/FormatVocabulary.h>

// Hidden shapes emit nothing. The text is shifted from the shape's origin by an offset worked out
// from the text itself, its height, its alignment and its orientation name; alignment 2 is used
// when the shape sets none. The sums are taken in 64 bits before narrowing to int. The orientation
// goes out as the "rotation" data string after the text.
void emitSymbolText(LoaderOwner *owner, const oa::ShapeRecord &shape, const QString &colour,
                    const QString &text)
{
    if (!shape.visible())
        return;
    QString orientation = oa::orientationName(shape.orientation());
    const int alignment = shape.alignmentSet() ? shape.alignment() : 2;
    const QPoint offset = textAnchorOffset(text, shape.height(), alignment, orientation);
    emit owner->compText(QPoint(int(qint64(shape.origin().x) + offset.x()), int(qint64(shape.origin().y) + offset.y())),
                         colour, text, shape.height());
    emit owner->setDataString(QStringLiteral("rotation"), orientation);
}

// Builds the host's label prefix "@(x;y;height;orientation;alignment", adds ";colour" only when
// colourDiffers, and closes it with ")". For example, origin (10,20) and height 5 give
// "@(10;20;5;" followed by the orientation and alignment. Unlike emitSymbolText, this uses the
// shape's alignment as stored, with no default.
QString labelHeader(const oa::ShapeRecord &shape, const QString &colour, bool colourDiffers)
{
    QString header = QStringLiteral("@(%1;%2;%3;%4;%5")
                         .arg(shape.origin().x)
                         .arg(shape.origin().y)
                         .arg(shape.height())
                         .arg(oa::orientationName(shape.orientation()))
                         .arg(hostTextAlignment(shape.alignment()));
    if (colourDiffers)
        header += QLatin1Char(';') + colour;
    return header + QLatin1Char(')');
}

void emitEvalText(LoaderOwner *owner, const oa::ShapeRecord &shape, const QString &colour, bool colourDiffers,
                  const QString &cell)
{
    if (!shape.visible())
        return;
    const QString &text = shape.text();
    const QString header = labelHeader(shape, colour, colourDiffers);
    // Multi-line text goes out as the converted expression alone, with no header, followed by the
    // shape's origin as the component offset.
    if (text.contains(QLatin1Char('\n'))) {
        emit owner->compData(convertLabelExpression(text, cell) + QLatin1Char('\n'), 4);
        emit owner->compOffset(QPoint(shape.origin().x, shape.origin().y));
    } else if (text.startsWith(QLatin1String("cds"))) {
        // Of the "cds" texts, only these three prefixes emit anything. The name becomes
        // "$devicename" under kind 4, while parameter and terminal texts keep their raw text under
        // kinds 5 and 12, with no added newline. Any other "cds" text is dropped.
        if (text.startsWith(QLatin1String("cdsName")))
            emit owner->compData(header + QStringLiteral("$devicename\n"), 4);
        else if (text.startsWith(QLatin1String("cdsParam")))
            emit owner->compData(header + text, 5);
        else if (text.startsWith(QLatin1String("cdsTerm")))
            emit owner->compData(header + text, 12);
    } else {
        emit owner->compData(header + convertLabelExpression(text, cell) + QLatin1Char('\n'), 4);
    }
}
