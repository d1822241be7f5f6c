#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class BrowserPage;
class ISecretStore;

// The forms of the page a browser tab shows. The real one works on the browser's document through
// scripts; every call answers asynchronously, in order.
class IFormAccess
{
public:
    virtual ~IFormAccess() = default;
    virtual QUrl Url() const = 0;
    // Sets the value of every element of that name in every form; `done` gets whether one was found
    // (false too when the document has no form). With `onlyOn` valid, nothing is written unless the
    // document is on that host and port at the moment of writing (`done` then gets false).
    virtual void FillFormField(const QString& name, const QString& value, const QUrl& onlyOn,
                               std::function<void(bool)> done) = 0;
    // Ticks every element of that name; `done` as above.
    virtual void CheckFormField(const QString& name, std::function<void(bool)> done) = 0;
    // Submits the form at that index of the document's forms (counted from 0).
    virtual void SubmitForm(int index) = 0;
};

// IFormAccess on a browser page (runJavaScript of the engine).
class PageFormAccess final : public IFormAccess
{
public:
    explicit PageFormAccess(BrowserPage& page);
    QUrl Url() const override;
    void FillFormField(const QString& name, const QString& value, const QUrl& onlyOn,
                       std::function<void(bool)> done) override;
    void CheckFormField(const QString& name, std::function<void(bool)> done) override;
    void SubmitForm(int index) override;

private:
    QPointer<BrowserPage> m_page; // the tab may close while a script runs
};

// The login fill (BrowserLoginCmd): on the site's login page it fills the member name and the
// password, ticks "stay signed in" and submits the login form.
struct LoginFillSettings
{
    QUrl loginPage;    // the configured login page: only pages of its host are filled
    QString userField; // the form's field names (module entries 11 to 13)
    QString passField;
    QString keepField;
    QString userName; // kor.ini Main/Username
};

// Runs the fill; the password comes from the secret service. Pages of another host are left alone,
// a page without the member name field too; a missing name or password gives "Felder leer". The
// scripts run one after another while the page may move on: the name and the password are written
// only into a document that is still on the login host and port when they are written.
void BrowserLoginFill(const std::shared_ptr<IFormAccess>& form, const LoginFillSettings& settings,
                      ISecretStore& secrets);
