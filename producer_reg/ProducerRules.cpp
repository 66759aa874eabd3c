#include "producer_reg/ProducerRules.h"

#include "producer_reg/udmVLN008.h"

#include "common/GpLib.h"
#include "db/DbError.h"
#include "common/FailureText.h"

#include <optional>

const QStringList MobilePrefixes = {QStringLiteral("010"), QStringLiteral("011"), QStringLiteral("016"),
                                    QStringLiteral("017"), QStringLiteral("018"), QStringLiteral("019")};
const QString kNoneItem = QString::fromUtf8("없음");

namespace {

const QString& CRLF = vln::kCrLf;

QString yesNo(int radioIndex)
{
    return radioIndex == 0 ? QStringLiteral("Y") : QStringLiteral("N");
}

bool fullIdNo(const QString& front, const QString& back)
{
    return front.size() == 6 && back.size() == 7;
}

} // namespace

int FindBankItem(const QStringList& items, const QString& code)
{
    if (code.isEmpty())
        return 0;
    const QString key = code + QLatin1Char(':');
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items.at(i).contains(key))
            return i;
    return 0;
}

TLoadedState LoadedStateOf(const TProducer& row, bool withShipper)
{
    TLoadedState st;
    st.oldProdNm = row[PC_PROD_NM].trimmed();
    st.oldDeclNo = DigitsOnly(row[PC_CHULHAJA_ID]);
    if (st.oldDeclNo.size() != 12)
        st.oldDeclNo = QStringLiteral("0");
    st.declEnabled = st.oldDeclNo == QLatin1String("0") || withShipper;
    st.oldIdNo = row[PC_ID_NO].trimmed();
    st.storedTel2 = row[PC_TEL2].trimmed();
    st.editMode = true;
    return st;
}

void EntryFromProducer(const TProducer& row, const QStringList& bankItems, bool withShipper,
                       TProducerEntry& e, TLoadedState& st)
{
    const QString shipCd = e.shipCd, shipNm = e.shipNm;
    e = TProducerEntry{};
    st = LoadedStateOf(row, withShipper);
    e.shipCd = shipCd;
    e.shipNm = shipNm;
    e.prodCd = row[PC_PROD_CD].trimmed();
    e.prodNm = st.oldProdNm;
    if (withShipper) {
        e.shipNm = row[PC_SHIP_NM].trimmed();
        e.shipCd = row[PC_SHIP_CD].trimmed();
    }
    e.declNo = st.oldDeclNo;
    if (st.oldIdNo.size() == 14) {
        e.idNo1 = st.oldIdNo.mid(0, 6);
        e.idNo2 = st.oldIdNo.mid(7, 7);
    }
    e.tel1 = row[PC_TEL1].trimmed();
    const QString t = st.storedTel2;
    e.tel2Prefix = kNoneItem;
    if (MobilePrefixes.contains(t.left(3))) {
        e.tel2Prefix = t.left(3);
        e.tel2 = t.mid(3);
        if (e.tel2.startsWith(QLatin1Char('-')))
            e.tel2.remove(0, 1);
    }
    e.tel3 = row[PC_TEL3].trimmed();
    e.fax = row[PC_FAX];
    const QString z = row[PC_ZIPCODE].trimmed();
    e.zip1 = z.mid(0, 3);
    e.zip2 = z.mid(3, 3);
    e.addr1 = row[PC_ADDR1];
    e.addr2 = row[PC_ADDR2];
    e.addr3 = row[PC_ADDR3];
    for (int i = 0; i < 4; ++i) {
        const int idx = FindBankItem(bankItems, row[BankColumn(i)].trimmed());
        e.bank[size_t(i)] = idx > 0 && idx < bankItems.size() ? bankItems.at(idx) : kNoneItem;
        e.accountCd[size_t(i)] = row[AccountCdColumn(i)];
        e.accountNm[size_t(i)] = row[AccountNmColumn(i)];
    }
    e.accountYn = row[PC_ACCOUNT_YN].trimmed() == QLatin1String("Y") ? 0 : 1;
    e.jangryuYn = row[PC_JANGRYU_YN].trimmed() == QLatin1String("Y") ? 0 : 1;
    e.unloadYn = row[PC_UNLOAD_YN].trimmed() == QLatin1String("Y") ? 0 : 1;
    e.bigo = row[PC_BIGO];
}

TRsltVal ValidateDeclAndId(TdmVLN008& dm, const QString& oldDeclNo, const QString& newDeclNo, const QString& front,
                           const QString& back, const QString& oldIdNo, const QString& shipCd, const QString& prodCd)
{
    TRsltVal r{0, QString::fromUtf8("출하자신고번호를 확인하시오.")};
    const QString d = DigitsOnly(newDeclNo);
    if (d.isEmpty() || d == QLatin1String("0")) {
        r.Code = 1;
        return r;
    }
    if (d.size() != 12)
        return r;
    const int d1 = d.mid(0, 1).toInt(), d2 = d.mid(1, 1).toInt(), d34 = d.mid(2, 2).toInt(), d56 = d.mid(4, 2).toInt();
    if (d1 < 1 || d1 > 5 || d2 < 1 || d2 > 8 || d34 < 1 || d34 > 9 || d56 < 1 || d56 > 50)
        return r;
    const QString f = DigitsOnly(front), b = DigitsOnly(back);
    if (f.size() != 6 || b.size() != 7) {
        r.Code = 9;
        r.Message = QString::fromUtf8("실명번호를 확인하시오.");
        return r;
    }
    r.Message = dm.ListDeclConflicts(oldDeclNo, d, f, b, oldIdNo, shipCd, prodCd);
    r.Code = r.Message.isEmpty() ? 1 : 0;
    return r;
}

TProducer ProducerFromEntry(const TProducerEntry& e, const TLoadedState& st, const QString& prodCd,
                            const QString& today, const QString& regSabun)
{
    TProducer p;
    p[PC_PROD_CD] = prodCd;
    p[PC_PROD_NM] = e.prodNm.trimmed();
    p[PC_SHIP_CD] = e.shipCd.trimmed();
    p[PC_SHIP_NM] = e.shipNm.trimmed();
    p[PC_CHULHAJA_ID] = e.declNo.size() == 12 ? e.declNo.trimmed() : QStringLiteral("0");
    if (fullIdNo(e.idNo1, e.idNo2))
        p[PC_ID_NO] = e.idNo1 + QLatin1Char('-') + e.idNo2;
    else if (st.editMode && e.idNo1.isEmpty() && e.idNo2.isEmpty() && st.oldIdNo.size() != 14)
        p[PC_ID_NO] = st.oldIdNo; // stored in a form the edits cannot show; untouched
    p[PC_TEL1] = e.tel1.trimmed();
    if (e.tel2Prefix != kNoneItem && !e.tel2Prefix.isEmpty())
        p[PC_TEL2] = e.tel2Prefix + QLatin1Char('-') + e.tel2.trimmed();
    else if (st.editMode && e.tel2.trimmed().isEmpty() && !MobilePrefixes.contains(st.storedTel2.left(3)))
        p[PC_TEL2] = st.storedTel2; // e.g. a land-line number; untouched
    p[PC_TEL3] = e.tel3.trimmed();
    p[PC_FAX] = e.fax.trimmed();
    p[PC_ZIPCODE] = e.zip1.trimmed() + e.zip2.trimmed();
    p[PC_ADDR1] = e.addr1.trimmed();
    p[PC_ADDR2] = e.addr2.trimmed();
    p[PC_ADDR3] = e.addr3.trimmed();
    for (int i = 0; i < 4; ++i) {
        const QString& bank = e.bank[size_t(i)];
        if (bank.isEmpty() || bank == kNoneItem)
            continue;
        p[BankColumn(i)] = bank.left(2);
        p[AccountCdColumn(i)] = e.accountCd[size_t(i)].trimmed();
        p[AccountNmColumn(i)] = e.accountNm[size_t(i)].trimmed();
    }
    p[PC_ACCOUNT_YN] = yesNo(e.accountYn);
    p[PC_JANGRYU_YN] = yesNo(e.jangryuYn);
    p[PC_UNLOAD_YN] = yesNo(e.unloadYn);
    p[PC_DT_REG] = today;
    p[PC_REG_SABUN] = regSabun;
    p[PC_BIGO] = e.bigo.trimmed();
    return p;
}

namespace {

struct TRefusal {
    QString message;
    TEntryFocus focus = TEntryFocus::None;
};

TSaveOutcome Refused(const TRefusal& r)
{
    TSaveOutcome out;
    out.error = r.message;
    out.focus = r.focus;
    return out;
}

// The identity checks against the other registrations. They run in the save's
// transaction, under the locks of the numbers (a second desk registering the
// same person waits, then sees this one); where the clerk is asked about the
// code first, also before the question.
std::optional<TRefusal> IdentityRefusal(TdmVLN008& dm, const TProducerEntry& e, const TLoadedState& st)
{
    // The person's registrations under another number, and a renamed
    // producer's sales history: asked with a full resident number (the focus
    // then goes there) or a changed name.
    const bool fullId = DigitsOnly(e.idNo1 + e.idNo2).size() == 13;
    if (fullId || (!st.oldProdNm.isEmpty() && st.oldProdNm != e.prodNm.trimmed())) {
        const QString m = dm.ListSameIdOtherDecl(e.shipCd, e.prodCd, st.oldProdNm, e.prodNm, e.idNo1, e.idNo2,
                                                 st.oldDeclNo, e.declNo);
        if (!m.isEmpty())
            return TRefusal{m, fullId ? TEntryFocus::IdNo1 : TEntryFocus::ProdNm};
    }
    const TRsltVal r = ValidateDeclAndId(dm, st.oldDeclNo, e.declNo, e.idNo1, e.idNo2, st.oldIdNo, e.shipCd, e.prodCd);
    if (r.Code != 1)
        return TRefusal{r.Message, r.Code == 9 ? TEntryFocus::IdNo1
                                               : (st.declEnabled ? TEntryFocus::ChulhajaID : TEntryFocus::ProdNm)};
    return std::nullopt;
}

// The entry's own checks before the save: shipper, name, a typed code. A new
// producer without a code asks whether one is issued (after the identity
// checks). Gives the outcome that ends the save here, or nothing.
std::optional<TSaveOutcome> EntryRefusal(TdmVLN008& dm, TProducerEntry& e, const TLoadedState& st,
                                         const std::function<bool()>& askAutoCode)
{
    if (e.shipCd.isEmpty() || e.shipNm.isEmpty())
        return Refused({QString::fromUtf8("출하처코드를 확인하십시오."), TEntryFocus::ShipCd});
    if (e.prodNm.isEmpty())
        return Refused({QString::fromUtf8("생산자명을 확인하십시오."), TEntryFocus::ProdNm});
    e.declNo = DigitsOnly(e.declNo);
    const QString code = e.prodCd.trimmed();
    if (st.editMode || code.size() == 9)
        return std::nullopt;
    if (const auto r = IdentityRefusal(dm, e, st))
        return Refused(*r);
    if (!code.isEmpty())
        return Refused({QString::fromUtf8("생산자코드를 확인하십시오.") + CRLF + QString::fromUtf8("%1자리로 입력하십시오.").arg(9),
                        TEntryFocus::ProdCd});
    if (!askAutoCode()) {
        TSaveOutcome out;
        out.focus = TEntryFocus::ProdCd;
        return out;
    }
    return std::nullopt;
}

// The save in its transaction, the identity checks and the check of a changed
// declaration number inside it; the values to hand back, also when the write
// fails (then the exception goes on).
void WriteEntry(TdmVLN008& dm, const TProducerEntry& e, const TLoadedState& st, const QString& regSabun,
                TSaveOutcome& out)
{
    TSaveRequest req;
    req.isNew = !st.editMode;
    req.row = ProducerFromEntry(e, st, e.prodCd.trimmed(), dm.Db().serverDate(), regSabun);
    req.pair = st.editMode;
    req.oldIdNo = st.oldIdNo;
    req.oldDeclNo = st.oldDeclNo;
    req.copyDenied = e.declNo.size() == 12;
    req.regSabun = regSabun;
    std::optional<TRefusal> refusal;
    bool identityRefused = false;
    try {
        out.prodCd = dm.SaveProducer(req, [&](TSaveRequest&) {
            refusal = IdentityRefusal(dm, e, st);
            identityRefused = refusal.has_value();
            if (!refusal) {
                const QString m = dm.CheckDeclNoChange(st.oldDeclNo, req.row[PC_CHULHAJA_ID]);
                if (!m.isEmpty())
                    refusal = TRefusal{m, TEntryFocus::IdNo1};
            }
            return !refusal;
        });
    } catch (...) {
        out.resultProdNm = e.prodNm.trimmed();
        out.resultDeclNo = QStringLiteral("0");
        throw;
    }
    if (refusal) {
        out.error = refusal->message;
        out.focus = refusal->focus;
        // The number check comes after the values to hand back are taken.
        if (!identityRefused) {
            out.resultProdNm = e.prodNm.trimmed();
            out.resultDeclNo = req.row[PC_CHULHAJA_ID];
        }
        return;
    }
    out.saved = true;
    out.resultProdNm = e.prodNm.trimmed();
    out.resultDeclNo = req.row[PC_CHULHAJA_ID];
}

} // namespace

TSaveOutcome SaveProducerEntry(TdmVLN008& dm, TProducerEntry& e, const TLoadedState& st, const QString& regSabun,
                               const std::function<bool()>& askAutoCode)
{
    TSaveOutcome out;
    try {
        dm.ReconnectIfLost();
        // A save whose outcome was not known, found stored: the screen (still
        // the one of that save) now stands for that stored producer, whatever
        // the clerk typed since, a corrected name or shipper included; the
        // changes are saved over it as an edit, with the checks an edit gets,
        // and the person is never registered again. It stays so through
        // refused saves and saves that were not stored, until one onto it
        // succeeds. Not stored: the entry is saved as it is.
        const auto earlier = dm.SettleUnknownSave();
        if (earlier && (!st.editMode || (*earlier)[PC_PROD_CD] == e.prodCd.trimmed())) {
            const TProducer& stored = *earlier;
            TLoadedState now = LoadedStateOf(stored, true);
            now.declEnabled = st.declEnabled; // the screen's field stays as it is
            e.prodCd = stored[PC_PROD_CD];
            const TProducer typed = ProducerFromEntry(e, now, e.prodCd, stored[PC_DT_REG], stored[PC_REG_SABUN]);
            bool unchanged = true;
            for (int c = 0; c < kGridColumnCount; ++c)
                unchanged = unchanged && typed[c] == stored[c];
            if (unchanged) {
                out.saved = true;
                out.prodCd = stored[PC_PROD_CD];
                out.resultProdNm = stored[PC_PROD_NM];
                out.resultDeclNo = stored[PC_CHULHAJA_ID];
            } else if (auto refused = EntryRefusal(dm, e, now, askAutoCode)) {
                return *refused;
            } else {
                WriteEntry(dm, e, now, regSabun, out);
            }
            // Saved onto it: the screen shows it as an edit from now on.
            if (out.saved)
                dm.ForgetUnknownSave();
            return out;
        }
        if (auto refused = EntryRefusal(dm, e, st, askAutoCode))
            return *refused;
        WriteEntry(dm, e, st, regSabun, out);
    } catch (const std::exception& ex) {
        out.error = vln::db::errorText(ex);
        // The connection lost on the way: said so in Korean, the server's text after it.
        if (!dm.IsConnected() && !dynamic_cast<const TSaveOutcomeUnknown*>(&ex))
            out.error = ProducerConnectionLostText(out.error);
    }
    return out;
}
