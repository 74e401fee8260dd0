#pragma once
#include <QObject>
#include <QString>

namespace qm::ui {

// The text of a field, owned by the screen, so the typed text outlives a rebuilt field.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject *parent = nullptr) : QObject(parent), m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};

} // namespace qm::ui
