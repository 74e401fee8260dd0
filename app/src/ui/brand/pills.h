#pragma once
#include "ui/kit_widget.h"
#include "ui/press_tracker.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

namespace qm {
class LocaleController;
}

namespace qm::ui {

// What follows a language picked on the sheet, after the switch (telling the service).
using LanguageChosen = std::function<void(const QString &code)>;

// The current language as "flag CODE ▾"; a tap opens the language sheet.
class LanguagePill : public KitWidget {
    Q_OBJECT
public:
    explicit LanguagePill(LanguageChosen onChosen = {}, QWidget *parent = nullptr);
    QString shownText() const;
    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return shownText(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override;

private:
    LanguageChosen m_onChosen;
    PressTracker<> m_press;
};

// The current organisation's name in a pill; with two or more organisations an arrow, and
// a tap calls the owner's setOnSwitch (the switcher). Without a current organisation it
// takes no space. The owner tells it the organisation with setOrg.
class OrgPill : public KitWidget {
    Q_OBJECT
public:
    explicit OrgPill(QWidget *parent = nullptr);
    // `name`: the current organisation's (none: no current one); `count`: how many the user has.
    void setOrg(std::optional<QString> name, qsizetype count);
    void setOnSwitch(std::function<void()> onSwitch) { m_onSwitch = std::move(onSwitch); }
    QString orgName() const { return m_name.value_or(QString()); }
    bool hasOrg() const { return m_name.has_value(); }
    bool canSwitch() const { return hasOrg() && m_count >= 2; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override;
    bool accessiblePressable() const override { return canSwitch(); }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void sync();
    std::optional<QString> m_name;
    qsizetype m_count = 0;
    std::function<void()> m_onSwitch;
    PressTracker<> m_press;
};

namespace brand {
// Opens the language sheet; completes when it closes. A pick switches the language
// (through the controller the kit follows, see ui::followLocale), then tells `onChosen`.
QCoro::Task<> showLanguageSheet(QWidget *context, LanguageChosen onChosen = {});
// Switches the language as the sheet does (also used by the sheet's rows).
QCoro::Task<> chooseLanguage(QString code, LanguageChosen onChosen = {});
} // namespace brand

} // namespace qm::ui
