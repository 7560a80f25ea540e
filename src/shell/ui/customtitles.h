#pragma once

#include <QString>

class AppContext;
class QWidget;

// What the Options window needs of the address book's custom titles: the stored choice between
// the default and the custom title (`Val1` of the first `ABPreferences` row, "Y" = custom), the
// fields custom titles are built from (`Fields` of that row) and the "Build custom titles" window.
// The defaults do nothing: no database, no custom title, and a build window that is cancelled.
class CustomTitles
{
public:
    virtual ~CustomTitles() = default;
    virtual bool isCustomTitleChosen() const { return false; }
    // Writes the choice; false when it could not be stored.
    virtual bool storeCustomTitleChosen(bool custom) { return true; }
    // Empty when no custom title has been built.
    virtual QString titleFields() const { return {}; }
    // Shows "Build custom titles" modally, centred over `over`; true when it closed with OK
    // (fields chosen, titles rebuilt).
    virtual bool runBuildWindow(QWidget *over) { return false; }
};

// The choice and the fields in the open database's `ABPreferences`. The build window belongs to
// the address book; until it exists this stands in for it and reports Cancel.
class DatabaseCustomTitles : public CustomTitles
{
public:
    explicit DatabaseCustomTitles(AppContext &context) : m_context(context) {}
    bool isCustomTitleChosen() const override;
    bool storeCustomTitleChosen(bool custom) override;
    QString titleFields() const override;
    // Error text of the last failed write.
    QString lastError() const { return m_lastError; }

private:
    AppContext &m_context;
    QString m_lastError;
};
