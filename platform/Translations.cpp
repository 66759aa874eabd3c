#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vln {
namespace {

// The default captions of the standard boxes (context of Dialogs.cpp).
class CaptionTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "vln::Dialogs") != 0)
            return {};
        static const struct { const char* source; const char* korean; } captions[] = {
            {"Error", "오류"},
            {"Warning", "경고"},
            {"Information", "정보"},
        };
        for (const auto& c : captions)
            if (qstrcmp(sourceText, c.source) == 0)
                return QString::fromUtf8(c.korean);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool installKoreanTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    QCoreApplication::installTranslator(new CaptionTranslator(app));
    auto* qt = new QTranslator(app);
    if (!qt->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace vln
