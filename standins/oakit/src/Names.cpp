// Names in the native name space: scalars, vector bits, vectors and bundles.
#include "KitState.h"

namespace OpenAccess_4 {

namespace {

// Reads a decimal number; false when text is not one.
bool number(const QByteArray &text, oaUInt4 &out)
{
    // The number is read from the trimmed text. out is written even when parsing fails, and blank
    // text counts as no number.
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok);
    out = oaUInt4(v);
    return ok && !text.trimmed().isEmpty();
}

QByteArray vectorText(const QByteArray &base, oaUInt4 start, oaUInt4 stop, oaUInt4 step)
{
    // For base "a" with 0, 7 and step 1 this gives "a[0:7]", and step 2 gives "a[0:7:2]"; the step
    // is written only when it is not 1.
    QByteArray out = base + '[' + QByteArray::number(start) + ':' + QByteArray::number(stop);
    if (step != 1)
        out += ':' + QByteArray::number(step);
    return out + ']';
}

QByteArray bitText(const QByteArray &base, oaUInt4 bit) { return base + '[' + QByteArray::number(bit) + ']'; }

// Counts the bits from start to stop in either direction: 0 to 7 with step 2 gives 7 / 2 + 1 = 4
// bits (0, 2, 4, 6). A zero step counts as one.
oaUInt4 bitCount(oaUInt4 start, oaUInt4 stop, oaUInt4 step)
{
    const oaUInt4 span = start > stop ? start - stop : stop - start;
    return span / (step ? step : 1) + 1;
}

} // namespace

oaScalarName::oaScalarName(const oaNameSpace &, const oaChar *in) : text(in ? QByteArray(in) : QByteArray()) {}

void oaScalarName::get(const oaNameSpace &, oaString &out) const { out = oaString(text); }

oaScalarName oaScalarName::fromKitText(const QString &t)
{
    oaScalarName n;
    n.text = t.toUtf8();
    return n;
}

oaVectorBitName::oaVectorBitName(const oaNameSpace &, const oaScalarName &baseIn, oaUInt4 bit) : base(baseIn), index(bit)
{
}

oaVectorBitName::oaVectorBitName(const oaNameSpace &ns, const oaChar *baseIn, oaUInt4 bit)
    : base(ns, baseIn), index(bit)
{
}

void oaVectorBitName::get(const oaNameSpace &, oaString &out) const { out = oaString(bitText(base.bytes(), index)); }

// A zero step is stored as 1, so every vector name keeps a usable step.
oaVectorName::oaVectorName(const oaNameSpace &ns, const oaChar *baseIn, oaUInt4 startIn, oaUInt4 stopIn,
                           oaUInt4 stepIn)
    : base(ns, baseIn), start(startIn), stop(stopIn), step(stepIn ? stepIn : 1)
{
}

oaVectorName::oaVectorName(const oaNameSpace &, const oaScalarName &baseIn, oaUInt4 startIn, oaUInt4 stopIn,
                           oaUInt4 stepIn)
    : base(baseIn), start(startIn), stop(stopIn), step(stepIn ? stepIn : 1)
{
}

oaUInt4 oaVectorName::getNumBits() const { return bitCount(start, stop, step); }

void oaVectorName::get(const oaNameSpace &, oaString &out) const
{
    out = oaString(vectorText(base.bytes(), start, stop, step));
}

oaSimpleName::oaSimpleName(const oaNameSpace &, const oaChar *in) : text(in ? QByteArray(in) : QByteArray()) {}

oaSimpleName::oaSimpleName(const oaScalarName &name) : text(name.bytes()) {}

void oaSimpleName::get(const oaNameSpace &, oaString &out) const { out = oaString(text); }

// A repeat of 0 is stored as 1.
void oaBundleName::append(const oaName &member, oaUInt4 repeat) { members.push_back(Member{member, repeat ? repeat : 1}); }

const oaName &oaBundleName::get(oaUInt4 i) const { return members.at(i).name; }

oaUInt4 oaBundleName::getRepeat(oaUInt4 i) const { return members.at(i).repeat; }

oaUInt4 oaBundleName::getNumBits() const
{
    oaUInt4 n = 0;
    for (const Member &m : members)
        n += m.name.getNumBits() * m.repeat;
    return n;
}

// The text goes through oaName, so a bundle is written the same way oaName::text writes it.
void oaBundleName::get(const oaNameSpace &ns, oaString &out) const { oaName(*this).get(ns, out); }

// An empty scalar yields the empty name type rather than a scalar with no text.
oaName::oaName(const oaScalarName &name) : type(name.isEmpty() ? oacEmptyNameType : oacScalarNameType), scalar(name.bytes())
{
}

// A bit name keeps its index in both start and stop.
oaName::oaName(const oaVectorBitName &name)
    : type(oacVectorBitNameType), scalar(name.getBaseName().bytes()), start(name.getIndex()), stop(name.getIndex())
{
}

oaName::oaName(const oaVectorName &name)
    : type(oacVectorNameType),
      scalar(name.getBaseName().bytes()),
      start(name.getStart()),
      stop(name.getStop()),
      step(name.getStep())
{
}

oaName::oaName(const oaBundleName &name) : type(oacBundleNameType)
{
    for (oaUInt4 i = 0; i < name.getNumMembers(); ++i) {
        bundle.push_back(name.get(i));
        repeats.push_back(name.getRepeat(i));
    }
}

oaName::oaName(const oaSimpleName &name) : oaName(oaNativeNS(), name.bytes().constData()) {}

// Native text: "a", "a[3]", "a[0:7]", "a[0:7:2]", members of a bundle separated by "," each with
// an optional "n*" repeat.
oaName::oaName(const oaNameSpace &ns, const oaChar *in)
{
    // Null or empty text returns at once, leaving every member at its default.
    const QByteArray t = in ? QByteArray(in) : QByteArray();
    if (t.isEmpty())
        return;
    // Text is a bundle when it has a comma or starts with a decimal repeat before '*', as in
    // "3*a". That test writes its number into start, which is why start is reset to 0.
    if (t.contains(',') || (t.contains('*') && t.indexOf('*') > 0 && number(t.left(t.indexOf('*')), start))) {
        type = oacBundleNameType;
        start = 0;
        for (QByteArray part : t.split(',')) {
            part = part.trimmed();
            if (part.isEmpty())
                continue;
            oaUInt4 repeat = 1;
            const int star = part.indexOf('*');
            // A valid repeat prefix is cut off, so "2*a" becomes member "a" with repeat 2. Blank
            // parts between commas are dropped.
            if (star > 0 && number(part.left(star), repeat) && repeat >= 1)
                part = part.mid(star + 1);
            else
                repeat = 1;
            bundle.push_back(oaName(ns, part.constData()));
            repeats.push_back(repeat);
        }
        return;
    }
    // The last '[' is used, and it must not be the first character, so "[3]" stays a scalar. For
    // "a[0:7:2]" the fields are "0", "7" and "2".
    const int open = t.lastIndexOf('[');
    if (open > 0 && t.endsWith(']')) {
        const QList<QByteArray> fields = t.mid(open + 1, t.size() - open - 2).split(':');
        oaUInt4 a = 0, b = 0, c = 1;
        if (fields.size() == 1 && number(fields[0], a)) {
            type = oacVectorBitNameType;
            scalar = t.left(open);
            start = stop = a;
            return;
        }
        // A zero step or a field that is not a number leaves the whole text a scalar, as in "a[x]"
        // or "a[0:7:0]".
        if ((fields.size() == 2 || fields.size() == 3) && number(fields[0], a) && number(fields[1], b)
            && (fields.size() == 2 || (number(fields[2], c) && c > 0))) {
            type = oacVectorNameType;
            scalar = t.left(open);
            start = a;
            stop = b;
            step = c;
            return;
        }
    }
    type = oacScalarNameType;
    scalar = t;
}

// Scalars and vector bits count as one bit each.
oaUInt4 oaName::getNumBits() const
{
    switch (type) {
    case oacEmptyNameType: return 0;
    case oacVectorNameType: return bitCount(start, stop, step);
    case oacBundleNameType: {
        oaUInt4 n = 0;
        for (std::size_t i = 0; i < bundle.size(); ++i)
            n += bundle[i].getNumBits() * repeats[i];
        return n;
    }
    default: return 1;
    }
}

QByteArray oaName::text() const
{
    switch (type) {
    case oacEmptyNameType: return QByteArray();
    case oacScalarNameType: return scalar;
    case oacVectorBitNameType: return bitText(scalar, start);
    case oacVectorNameType: return vectorText(scalar, start, stop, step);
    // A bundle of "2*a" and "b[0:3]" is written as "2*a,b[0:3]"; a repeat of 1 is written without
    // a prefix.
    case oacBundleNameType: {
        QByteArray out;
        for (std::size_t i = 0; i < bundle.size(); ++i) {
            if (i)
                out += ',';
            if (repeats[i] != 1)
                out += QByteArray::number(repeats[i]) + '*';
            out += bundle[i].text();
        }
        return out;
    }
    }
    return QByteArray();
}

void oaName::get(const oaNameSpace &, oaString &out) const { out = oaString(text()); }

// Indexes run from start toward stop, so bit 2 of "a[7:0]" is 7 - 2, giving a[5]. A bundle is
// walked one member copy per repeat: bit 3 of "2*a[0:1],b" passes the first copy's 2 bits and
// gives a[1]. An index out of range gives an empty name.
oaName oaName::getBit(oaUInt4 bit) const
{
    if (bit >= getNumBits())
        return oaName();
    switch (type) {
    case oacVectorNameType: {
        const oaUInt4 s = step ? step : 1;
        const oaUInt4 index = start <= stop ? start + bit * s : start - bit * s;
        return oaName(oaVectorBitName(oaNativeNS(), scalar.constData(), index));
    }
    case oacBundleNameType: {
        oaUInt4 left = bit;
        for (std::size_t i = 0; i < bundle.size(); ++i) {
            const oaUInt4 n = bundle[i].getNumBits();
            for (oaUInt4 r = 0; r < repeats[i]; ++r) {
                if (left < n)
                    return bundle[i].getBit(left);
                left -= n;
            }
        }
        return oaName();
    }
    default: return bit == 0 ? *this : oaName();
    }
}

// Names compare by their text, so the one-member bundle parsed from "1*a" equals the scalar "a".
oaBoolean oaName::operator==(const oaName &o) const { return text() == o.text(); }

} // namespace OpenAccess_4
