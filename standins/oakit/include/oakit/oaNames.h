// Name spaces and names. This kit knows one name space, the native one: "a" is a scalar, "a[3]" a
// bit of a vector, "a[0:7]" or "a[0:7:2]" a vector, "a,b,2*c[0:1]" a bundle.
#pragma once

#include <oakit/oaBase.h>

#include <vector>

namespace OpenAccess_4 {

class oaNameSpace
{
public:
    virtual ~oaNameSpace() = default;
};

class oaNativeNS : public oaNameSpace
{
};

class oaName;

// One name without bits.
class oaScalarName
{
public:
    oaScalarName() = default;
    oaScalarName(const oaNameSpace &ns, const oaChar *text);
    // The name in the name space's text form.
    void get(const oaNameSpace &ns, oaString &out) const;
    void get(oaString &out) const { out = oaString(text); }
    oaBoolean isEmpty() const { return text.isEmpty(); }
    oaBoolean operator==(const oaScalarName &o) const { return text == o.text; }
    oaBoolean operator!=(const oaScalarName &o) const { return text != o.text; }

    // Kit side: the bytes and the text as the kit reads them.
    const QByteArray &bytes() const { return text; }
    QString kitText() const { return oaString(text).text(); }
    static oaScalarName fromKitText(const QString &text);

private:
    QByteArray text;
};

class oaVectorBitName
{
public:
    oaVectorBitName() = default;
    oaVectorBitName(const oaNameSpace &ns, const oaScalarName &base, oaUInt4 bit);
    oaVectorBitName(const oaNameSpace &ns, const oaChar *base, oaUInt4 bit);
    const oaScalarName &getBaseName() const { return base; }
    oaUInt4 getIndex() const { return index; }
    void get(const oaNameSpace &ns, oaString &out) const;

private:
    oaScalarName base;
    oaUInt4 index = 0;
};

class oaVectorName
{
public:
    oaVectorName() = default;
    oaVectorName(const oaNameSpace &ns, const oaChar *base, oaUInt4 start, oaUInt4 stop, oaUInt4 step = 1);
    oaVectorName(const oaNameSpace &ns, const oaScalarName &base, oaUInt4 start, oaUInt4 stop, oaUInt4 step = 1);
    const oaScalarName &getBaseName() const { return base; }
    oaUInt4 getStart() const { return start; }
    oaUInt4 getStop() const { return stop; }
    oaUInt4 getStep() const { return step; }
    oaUInt4 getNumBits() const;
    void get(const oaNameSpace &ns, oaString &out) const;

private:
    oaScalarName base;
    oaUInt4 start = 0;
    oaUInt4 stop = 0;
    oaUInt4 step = 1;
};

// A scalar or a vector bit: what one wire carries.
class oaSimpleName
{
public:
    oaSimpleName() = default;
    oaSimpleName(const oaNameSpace &ns, const oaChar *text);
    oaSimpleName(const oaScalarName &name);
    void get(const oaNameSpace &ns, oaString &out) const;
    const QByteArray &bytes() const { return text; }

private:
    QByteArray text;
};

enum oaNameTypeEnum { oacEmptyNameType = 0, oacScalarNameType, oacVectorBitNameType, oacVectorNameType, oacBundleNameType };

// Members of a bundle, each with a repeat count.
class oaBundleName
{
public:
    oaBundleName() = default;
    void append(const oaName &member, oaUInt4 repeat = 1);
    oaUInt4 getNumMembers() const { return oaUInt4(members.size()); }
    const oaName &get(oaUInt4 i) const;
    oaUInt4 getRepeat(oaUInt4 i) const;
    oaUInt4 getNumBits() const;
    void get(const oaNameSpace &ns, oaString &out) const;

private:
    struct Member;
    std::vector<Member> members;
};

// Any name: scalar, vector bit, vector or bundle.
class oaName
{
public:
    oaName() = default;
    oaName(const oaNameSpace &ns, const oaChar *text);
    oaName(const oaScalarName &name);
    oaName(const oaVectorBitName &name);
    oaName(const oaVectorName &name);
    oaName(const oaBundleName &name);
    oaName(const oaSimpleName &name);

    oaNameTypeEnum getType() const { return type; }
    oaUInt4 getNumBits() const;
    void get(const oaNameSpace &ns, oaString &out) const;
    // The name of one bit (0 is the first); a scalar has only bit 0.
    oaName getBit(oaUInt4 bit) const;
    oaBoolean operator==(const oaName &o) const;
    oaBoolean operator!=(const oaName &o) const { return !(*this == o); }

    // The native text form (kit side).
    QByteArray text() const;

private:
    oaNameTypeEnum type = oacEmptyNameType;
    QByteArray scalar;          // scalar text, or the base of a vector and a bit
    oaUInt4 start = 0, stop = 0, step = 1;
    std::vector<oaName> bundle; // bundle members, repeats already expanded in order
    std::vector<oaUInt4> repeats;
};

struct oaBundleName::Member
{
    oaName name;
    oaUInt4 repeat = 1;
};

} // namespace OpenAccess_4
