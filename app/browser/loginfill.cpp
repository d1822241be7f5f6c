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

// Walks every element of every form; an error ends the walk with what was found so far.
const QString FormWalk = QStringLiteral("(function(a, visit) {"
                                        " var found = false;"
                                        " try {"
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

bool sameHost(const QUrl& a, const QUrl& b)
{
    return !a.host().isEmpty() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

PageFormAccess::PageFormAccess(BrowserPage& page) : m_page(&page) {}

QUrl PageFormAccess::Url() const
{
    return m_page ? m_page->Url() : QUrl();
}

void PageFormAccess::FillFormField(const QString& name, const QString& value, std::function<void(bool)> done)
{
    if (!m_page)
        return done(false);
    m_page->RunScript(FormWalk.arg(arguments({name, value}), QStringLiteral("function(e, a) { e.value = a[1]; }")),
                      [done](const QVariant& result) { done(result.toBool()); });
}

void PageFormAccess::CheckFormField(const QString& name, std::function<void(bool)> done)
{
    if (!m_page)
        return done(false);
    m_page->RunScript(FormWalk.arg(arguments({name}), QStringLiteral("function(e) { e.checked = true; }")),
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
    form->FillFormField(settings.userField, QString(), [form, settings, password](bool found) {
        if (!found)
            return;
        if (settings.userName.isEmpty() || password.isEmpty()) {
            ShowMessage(MessageIcon::Error, QStringLiteral("Felder leer"),
                        QStringLiteral("Eines der Felder, Benutzername oder Passwort, konnten nicht gefüllt werden. "
                                       "Bitte gebe beide Felder unter Ansicht|Optionen an."));
            return;
        }
        form->FillFormField(settings.userField, settings.userName, [](bool) {});
        form->FillFormField(settings.passField, password, [](bool) {});
        form->CheckFormField(settings.keepField, [](bool) {});
        form->SubmitForm(1);
    });
}
