/*
 * Loads a shared module from the program directory with dlopen, resolves its exports by name and
 * unloads it, keeping a German error text for the caller. Load does nothing when a handle exists,
 * and ResolveSymbol loads on demand. Unload refuses while m_activeCalls is positive and afterwards
 * checks whether the library is really gone.
 */
#include "testplugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <dlfcn.h>

TTestPlugIn::TTestPlugIn(const QString& programDir, const QString& fileName)
    : m_path(QDir(programDir).absoluteFilePath(fileName))
{
}

TTestPlugIn::~TTestPlugIn()
{
    Unload();
}

bool TTestPlugIn::Load()
{
    if (m_handle)
        return true;
    if (!QFileInfo::exists(m_path)) {
        m_lastError = QStringLiteral("Das Modul \"%1\" wurde nicht gefunden.").arg(m_path);
        return false;
    }
    // Local binding: the module's own copies of the shared routines stay its own.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_lastError = QStringLiteral("Das Modul \"%1\" konnte nicht geladen werden: %2")
                          .arg(m_path, QString::fromLocal8Bit(reason ? reason : "unbekannter Fehler"));
        return false;
    }
    m_lastError.clear();
    return true;
}

bool TTestPlugIn::Unload()
{
    if (!m_handle)
        return true;
    if (m_activeCalls > 0) {
        m_lastError = QStringLiteral("Das Modul \"%1\" wird gerade benutzt und kann nicht entfernt werden.").arg(m_path);
        return false;
    }
    // Windows of the module that wait for deletion must go before its code does.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The handle is dropped even when dlclose fails, so it is never used again.
    const bool closed = dlclose(m_handle) == 0;
    m_handle = nullptr;
    if (!closed)
        return false;
    // RTLD_NOLOAD returns a handle only while the library is still mapped; that extra reference is
    // released and Unload reports false.
    void* still = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (still) {
        dlclose(still);
        return false;
    }
    return true;
}

void* TTestPlugIn::ResolveSymbol(const char* name)
{
    // Recorded before loading, so the name is kept even when Load fails.
    m_lastExport = QString::fromLatin1(name);
    if (!Load())
        return nullptr;
    // Clears any earlier error state before dlsym.
    dlerror();
    void* symbol = dlsym(m_handle, name);
    if (!symbol) {
        m_lastError = QStringLiteral("Die Funktion \"%1\" wurde im Modul \"%2\" nicht gefunden.")
                          .arg(m_lastExport, m_path);
        return nullptr;
    }
    m_lastError.clear();
    return symbol;
}
