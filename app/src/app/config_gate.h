#pragma once
#include "core/state/provider.h"
#include "ui/kit_widget.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <chrono>
#include <optional>

class QStackedLayout;
class QTimer;

namespace qm {

namespace config_gate {

// The service's configuration document (GET "config"), fetched again every 300 s while
// watched; a failed fetch keeps the previous document. Lives for the whole run.
extern const state::Provider<QJsonObject> mobileConfigProvider;

// The document last stored in "qm.mobileConfig"; none when absent or not an object.
std::optional<QJsonObject> cachedMobileConfig();

enum class Outcome { blank, page, maintenance, updateRequired };

// What the gate shows: nothing while a first start waits for its first document; the
// maintenance page when the document says so (literal true only); the update page when
// the running version is below the minimum; the page otherwise.
Outcome decide(const std::optional<QJsonObject> &document, bool loading, bool timedOut, const QString &appVersion);

// Tests: a shorter blank window on a first start and refetch period (zero restores 4 s and 300 s).
void setPeriodsForTesting(std::chrono::milliseconds blankWindow, std::chrono::milliseconds refetch);

} // namespace config_gate

// Stands around every page: shows the page, or the maintenance or update-required page
// in its place when the service's configuration asks for it.
class ConfigGate : public ui::KitWidget {
    Q_OBJECT
public:
    // Takes the page.
    explicit ConfigGate(QWidget *page, QWidget *parent = nullptr);
    ~ConfigGate() override;

    config_gate::Outcome outcome() const { return m_outcome; }
    QWidget *page() const { return m_page; }
    QWidget *shownWidget() const;

private:
    void rebuild();
    void onApplicationState(Qt::ApplicationState state);

    QPointer<QWidget> m_page;
    QStackedLayout *m_stack;
    QWidget *m_blank;
    QPointer<QWidget> m_gatePage;
    std::optional<QJsonObject> m_cached;
    std::optional<QJsonObject> m_document;
    bool m_loading = true;
    bool m_timedOut = false;
    QTimer *m_timer;
    config_gate::Outcome m_outcome = config_gate::Outcome::blank;
    QJsonObject m_shownDocument;
    bool m_shownBusy = false;
    Qt::ApplicationState m_appState;
    bool m_wasActive = m_appState == Qt::ApplicationActive;
};

} // namespace qm
