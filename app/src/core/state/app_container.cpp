/*
 * Guards a container pointer that starts null and is filled by a single successful assignment;
 * access before that throws an error carrying the field's name.
 */
#include "core/state/app_container.h"
#include <stdexcept>

namespace qm::providers {

ContainerField::ContainerField(QString name) : m_name(std::move(name)) {}

ContainerField::~ContainerField() = default;

ContainerField &ContainerField::operator=(std::unique_ptr<state::Container> container)
{
    if (m_container)
        throw std::logic_error(QStringLiteral("the field \"%1\" is already initialised").arg(m_name).toStdString());
    // Refused before anything is stored, so after a null the field is still unassigned and can
    // take a container later.
    if (!container)
        throw std::invalid_argument(QStringLiteral("the field \"%1\" needs a container").arg(m_name).toStdString());
    m_container = std::move(container);
    return *this;
}

state::Container &ContainerField::get() const
{
    if (!m_container)
        throw std::logic_error(QStringLiteral("the field \"%1\" is not initialised").arg(m_name).toStdString());
    return *m_container;
}

// Never destroyed: cells may still be read while the process winds down.
ContainerField &appContainer = *new ContainerField(QStringLiteral("appContainer"));

} // namespace qm::providers
