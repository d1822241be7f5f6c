#pragma once

#include <QString>
#include <functional>

class ArticleTable;
class IRunProgress;
class QWidget;
class ReferenceData;

// The command "Aus Version 1 importieren..." (ImportCmd): asks, lets the user choose watch.lst,
// stores its articles as watched and says how many were imported, or why the import stopped.
// `chooseFile` shows the file chooser and returns the chosen path (empty: cancelled); null uses the
// standard one. `progress` shows a long import's progress and stop panel (StoreWatchList). Returns
// the number of articles imported.
int ImportWatchListCmdExecute(QWidget* parent, ArticleTable& articles, const ReferenceData& reference,
                              std::function<QString()> chooseFile = nullptr, IRunProgress* progress = nullptr);
