/*
 * Shortens producer names for the sheets. The trimmed name is measured in code page 949 bytes, and
 * only an over-long name is cut to its first five characters.
 */
#include "common/ProducerName.h"

#include "platform/Cp949.h"

QString CutProducerName(const QString& name)
{
    const QString t = name.trimmed();
    if (vln::cp949Length(t) <= ProducerNameBytes)
        return t;
    QString cut = t.left(StoredProducerNameLength);
    // For example, "가나다라(마바사아)" is 18 bytes, so it is cut to "가나다라(" and then the trailing "(" is
    // chopped.
    if (cut.endsWith(QLatin1Char('(')) || cut.endsWith(QLatin1Char(' ')) || cut.endsWith(QLatin1Char('[')) ||
        cut.endsWith(QLatin1Char('{')))
        cut.chop(1);
    return cut;
}

QString StoredProducerName(const QString& name)
{
    return name.trimmed().left(StoredProducerNameLength);
}
