/*
 * Puts the Dossora control behind the PersonEditor interface and keeps the factory that creates
 * such editors. The factory is a function-local static that starts as the Dossora one, so
 * createPersonEditor works without any installation.
 */
#include "admin/PersonEditor.h"

#include "editor/Dossora.h"

namespace quendal {

PersonEditor::~PersonEditor() = default;

namespace {

// The component's own class behind the browser's interface.
class DossoraPersonEditor : public PersonEditor {
public:
    // The control takes 16-bit values, so operation and person types must fit in qint16.
    void setOperationType(int operationType) override { m_ctrl.setOperationType(qint16(operationType)); }
    void setPersonID(const QString &personID) override { m_ctrl.setPersonID(personID); }
    void setPersonType(int personType) override { m_ctrl.setPersonType(qint16(personType)); }
    void setPhotoPath(const QString &photoPath) override { m_ctrl.setPhotoPath(photoPath); }
    void setConnection(const QSqlDatabase &db) override { m_ctrl.setConnection(db); }
    bool ShowPersonWh() override { return m_ctrl.ShowPersonWh(); }

private:
    dossora::IUserCtrl m_ctrl;
};

std::unique_ptr<PersonEditor> makeDossoraEditor() { return std::make_unique<DossoraPersonEditor>(); }

PersonEditorFactory &installedFactory()
{
    static PersonEditorFactory factory = makeDossoraEditor;
    return factory;
}

} // namespace

PersonEditorFactory setPersonEditorFactory(PersonEditorFactory factory)
{
    // Copied before the overwrite, so a caller can put the earlier factory back later.
    PersonEditorFactory before = installedFactory();
    // Never stores an empty function, which would throw when createPersonEditor calls it.
    installedFactory() = factory ? std::move(factory) : PersonEditorFactory(makeDossoraEditor);
    return before;
}

std::unique_ptr<PersonEditor> createPersonEditor() { return installedFactory()(); }

} // namespace quendal
