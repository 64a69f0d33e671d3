#pragma once

// The program's translation for one language, installed for as long as the
// scope lives, as the program installs it at start-up. Widgets take their
// texts when they are made: make them inside the scope.

#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mirvane::test {

class TranslationScope {
public:
    explicit TranslationScope(const QLocale& locale) : previous_(QLocale())
    {
        QLocale::setDefault(locale);
        found_ = installTranslations(*QCoreApplication::instance(), locale);
        QTranslator qt;
        qtFound_ = qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    ~TranslationScope()
    {
        const auto translators =
            QCoreApplication::instance()->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly);
        for (QTranslator* t : translators) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QLocale::setDefault(previous_);
    }
    TranslationScope(const TranslationScope&) = delete;
    TranslationScope& operator=(const TranslationScope&) = delete;

    // The program's own .qm file for the language was found and installed.
    bool found() const { return found_; }
    // Qt's own texts (Cancel, Close, the window menu) have a translation too.
    bool qtFound() const { return qtFound_; }

private:
    QLocale previous_;
    bool found_ = false;
    bool qtFound_ = false;
};

}  // namespace mirvane::test
