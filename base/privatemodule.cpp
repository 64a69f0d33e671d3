#include "base/privatemodule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace mirvane {

QFunctionPointer privateModuleEntry(const QString& name, const char* entry, QString* error)
{
    // Installed, the modules live in lib/mirvane beside bin; the build tree
    // has the same layout. The program's folder from the system, since the
    // engine's users need no application object.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString dir = QFileInfo(program).absolutePath() + QStringLiteral("/../lib/mirvane");
    QLibrary module(QDir::cleanPath(dir) + QLatin1Char('/') + name);
    // Every symbol bound at load, so that a module that does not fit this
    // program fails here and not halfway through its work.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        *error = module.errorString();
        return nullptr;
    }
    // A loaded module stays: QLibrary never unloads one on destruction.
    const QFunctionPointer function = module.resolve(entry);
    if (!function)
        *error = module.errorString();
    return function;
}

}  // namespace mirvane
