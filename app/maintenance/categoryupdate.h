#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <vector>

class CategoryTable;
class TTestPlugIn;

// The two module calls of the category update: the first main category with the addresses of all
// of them, then one further main category page at a time. Lines are "number=name;parent" in
// Windows-1252.
class ICategorySource
{
public:
    virtual ~ICategorySource() = default;
    virtual void First(std::vector<std::string>& urls, std::vector<std::string>& lines) = 0;
    virtual void Next(std::vector<std::string>& lines, const std::string& url) = 0;
};

// The site module's UpdateCategories1 and UpdateCategories2, looked up right before each call. A
// missing module or export is told once through the message service and leaves the lists empty.
class ModuleCategorySource final : public ICategorySource
{
public:
    explicit ModuleCategorySource(TTestPlugIn& module) : m_module(module) {}
    void First(std::vector<std::string>& urls, std::vector<std::string>& lines) override;
    void Next(std::vector<std::string>& lines, const std::string& url) override;

private:
    TTestPlugIn& m_module;
    bool m_told = false;
};

// Writes the category lines of one main category into Categories: rows stored for it that the
// site no longer lists are marked dropped (mpid -1), stored rows take the lines' names and parents,
// and the lines left over are moved here from another main category or inserted. A store failure
// ends the list with the message naming the category; true when every line was written.
bool WriteCategories(CategoryTable& categories, const std::vector<std::string>& lines);

// The category update of the update centre (RunCategoryUpdate): reads every main category through
// the source and writes its lines. A click on the button while it runs only asks it to stop after
// the page being read; the status texts and the progress come as signals.
class TCategoryUpdate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCategoryUpdate)

public:
    explicit TCategoryUpdate(QObject* parent = nullptr) : QObject(parent) {}

    // `forumAddress` is named in the error box.
    void Run(ICategorySource& source, CategoryTable& categories, const QString& forumAddress);
    void RequestCancel() { m_cancel = true; }
    bool IsRunning() const { return m_running; }
    bool CancelRequested() const { return m_cancel; }

signals:
    void Status(const QString& text);
    void Progress(int maximum, int position);
    void RunningChanged(bool running);

private:
    void showReadError(const QString& forumAddress);

    bool m_running = false;
    bool m_cancel = false;
};

// The category update without a window, for scripts (kor --update-categories): the database and
// the module of `programDir`, the status texts on standard output; messages go to the installed
// message service. 0 when every main category was written.
int RunCategoryUpdateWithoutWindow(const QString& programDir);
