// Typed look-ups of the base-code caches: the typed text against code and name,
// with the leading-zero retry of short codes. The first row in cache order that
// matches any of the alternatives wins.
#include "receiving/datamodule/udmIpHa.h"

QString ZeroPad2(const QString& t)
{
    return (QStringLiteral("00") + t).right(2);
}

QString PadLeftZeros(const QString& t, int width)
{
    return t.size() < width ? t.rightJustified(width, QLatin1Char('0')) : t;
}

const TItemRow* TItemCache::byCode(const QString& code) const
{
    return byField(&TItemRow::GoodS, code);
}

const TItemRow* TItemCache::findCode(const QString& typed) const
{
    return byCode(PadLeftZeros(typed.trimmed(), 6));
}

const TItemRow* TItemCache::findName(const QString& name) const
{
    const QString n = name.trimmed();
    return findFirst([&](const TItemRow& r) { return r.GoodSNm2 == n || r.GoodSNm1 == n; });
}

const TGradeRow* TGradeCache::byCode(const QString& code) const
{
    return byField(&TGradeRow::QualCd, code);
}

const TGradeRow* TGradeCache::find(const QString& typed) const
{
    return byCodeOrName(&TGradeRow::QualCd, &TGradeRow::QualNm, typed);
}

const TPackageRow* TPackageCache::byCode(const QString& code) const
{
    return byField(&TPackageRow::PacgCd, code);
}

const TPackageRow* TPackageCache::find(const QString& typed) const
{
    return byCodeOrName(&TPackageRow::PacgCd, &TPackageRow::PacgNm, typed);
}

const TSizeRow* TSizeCache::byCode(const QString& code) const
{
    return byField(&TSizeRow::SizeCd, code);
}

const TSizeRow* TSizeCache::find(const QString& typed) const
{
    const QString t = typed.trimmed();
    if (t.size() >= 2)
        return findFirst([&](const TSizeRow& r) { return r.SizeCd == t || r.SizeEx == t || r.SizeNm == t; });
    return byCodeOrName(&TSizeRow::SizeCd, &TSizeRow::SizeNm, t);
}

const TUnitRow* TUnitCache::byCode(const QString& code) const
{
    return byField(&TUnitRow::SpecCd, code);
}

const TUnitRow* TUnitCache::find(const QString& typed) const
{
    const QString t = typed.trimmed();
    return findFirst([&](const TUnitRow& r) { return r.SpecCd == t || r.SpecNm == t; });
}

std::vector<const TProducerRow*> TProducerList::matchName(const QString& name) const
{
    const QString n = name.trimmed();
    std::vector<const TProducerRow*> out;
    for (const TProducerRow& r : m_rows)
        if (r.ProdNm.startsWith(n)) // PROD_NM = n or PROD_NM LIKE n%
            out.push_back(&r);
    return out;
}
