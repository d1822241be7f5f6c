#include "loginfill.h"

#include "browserpage.h"
#include "secretstore.h"
#include "services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace {

// The arguments of a script as a JavaScript array literal (JSON), so no text can break out of it.
QString arguments(const QStringList& values)
{
    QJsonArray array;
    for (const QString& v : values)
        array.append(v);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Walks every element of every form; an error ends the walk with what was found so far. a[2] and
// a[3], when a[2] is not empty, are the host and port the document must be on.
const QString FormWalk = QStringLiteral("(function(a, visit) {"
                                        " var found = false;"
                                        " try {"
                                        "  if (a[2] !== '' && (location.hostname.toLowerCase() !== a[2] ||"
                                        "      (location.port || (location.protocol === 'https:' ? '443' : '80'))"
                                        "          !== a[3])) return false;"
                                        "  if (document.getElementsByTagName('form').length === 0) return false;"
                                        "  var forms = document.forms;"
                                        "  for (var i = 0; i < forms.length; i++) {"
                                        "   var elements = forms[i].elements;"
                                        "   for (var j = 0; j < elements.length; j++) {"
                                        "    if (elements[j].name === a[0]) { visit(elements[j], a); found = true; }"
                                        "   }"
                                        "  }"
                                        " } catch (e) {}"
                                        " return found;"
                                        "})(%1, %2)");

int portOf(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameHost(const QUrl& a, const QUrl& b)
{
    return !a.host().isEmpty() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

// The walk's arguments: the element's name and value, then the host and port the document must be on.
QStringList walkArguments(const QString& name, const QString& value, const QUrl& onlyOn)
{
    if (!onlyOn.isValid() || onlyOn.host().isEmpty())
        return {name, value, QString(), QString()};
    return {name, value, onlyOn.host().toLower(), QString::number(portOf(onlyOn))};
}

} // namespace

PageFormAccess::PageFormAccess(BrowserPage& page) : m_page(&page) {}

QUrl PageFormAccess::Url() const
{
    return m_page ? m_page->Url() : QUrl();
}

void PageFormAccess::FillFormField(const QString& name, const QString& value, const QUrl& onlyOn,
                                   std::function<void(bool)> done)
{
    if (!m_page)
        return done(false);
    m_page->RunScript(FormWalk.arg(arguments(walkArguments(name, value, onlyOn)),
                                   QStringLiteral("function(e, a) { e.value = a[1]; }")),
                      [done](const QVariant& result) { done(result.toBool()); });
}

void PageFormAccess::CheckFormField(const QString& name, std::function<void(bool)> done)
{
    if (!m_page)
        return done(false);
    m_page->RunScript(FormWalk.arg(arguments(walkArguments(name, QString(), QUrl())),
                                   QStringLiteral("function(e) { e.checked = true; }")),
                      [done](const QVariant& result) { done(result.toBool()); });
}

void PageFormAccess::SubmitForm(int index)
{
    if (m_page)
        m_page->RunScript(
            QStringLiteral("(function(i) { var f = document.forms[i]; if (f) f.submit(); })(%1)").arg(index), nullptr);
}

void BrowserLoginFill(const std::shared_ptr<IFormAccess>& form, const LoginFillSettings& settings,
                      ISecretStore& secrets)
{
    // The password goes to the site's own login page and nowhere else.
    if (!sameHost(form->Url(), settings.loginPage))
        return;
    // The secret is read now: the store must not be needed after the command has returned.
    QString error;
    const QString password = secrets.ReadPassword(&error).value_or(QString());
    form->FillFormField(settings.userField, QString(), settings.loginPage, [form, settings, password](bool found) {
        if (!found)
            return;
        if (settings.userName.isEmpty() || password.isEmpty()) {
            ShowMessage(MessageIcon::Error, QStringLiteral("Felder leer"),
                        QStringLiteral("Eines der Felder, Benutzername oder Passwort, konnten nicht gefüllt werden. "
                                       "Bitte gebe beide Felder unter Ansicht|Optionen an."));
            return;
        }
        // The page may have left the login host while the first script ran; the scripts below run
        // in order, and each writes only while the document is still on the login page's host.
        if (!sameHost(form->Url(), settings.loginPage))
            return;
        form->FillFormField(settings.userField, settings.userName, settings.loginPage, [](bool) {});
        form->FillFormField(settings.passField, password, settings.loginPage, [form, settings](bool) {
            if (!sameHost(form->Url(), settings.loginPage))
                return;
            form->CheckFormField(settings.keepField, [](bool) {});
            form->SubmitForm(1);
        });
    });
}
