/*
 * Presents the preview to assistive technology as a list with one child per line. Qt calls the
 * factory for a PreviewView and gets the list interface, whose child() makes a row interface when
 * it is first asked for and remembers its id. A row holds just the view and its number and reads
 * text, place and state from the view at each call, so scrolling needs no update here. When the
 * lines change, the remembered rows are deleted and a reorder event is sent.
 */
#include "window/PreviewAccessible.h"

#include "window/PreviewView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <unordered_map>

namespace korvel {

namespace {

class PreviewRowAccessible : public QAccessibleInterface {
public:
    PreviewRowAccessible(PreviewView* view, int row) : m_view(view), m_row(row) {}

    int Row() const { return m_row; }

    // A client may still hold a row after the view is gone or has fewer lines; the guarded pointer
    // and the count cover both, and the methods that read the line ask here first.
    bool isValid() const override { return m_view && static_cast<std::size_t>(m_row) < m_view->LineCount(); }
    // No QObject stands behind a row, which is why child() has to register it with Qt by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    // The first line of the description is the names, the rest the mark's reason.
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const QString description = m_view->RowDescription(static_cast<std::size_t>(m_row));
        const qsizetype lineEnd = description.indexOf(QLatin1Char('\n'));
        // Without a line break lineEnd is -1, and left(-1) returns the whole string, so a row
        // without a reason still has its full name.
        if (kind == QAccessible::Name)
            return description.left(lineEnd);
        if (kind == QAccessible::Description)
            return lineEnd < 0 ? QString() : description.mid(lineEnd + 1).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Counted from the first visible row: with rows 20 pixels high and row 10 on top, row 12
        // starts at y = 40. Rows scrolled off above get a negative y.
        const int y = (m_row - m_view->FirstVisibleRow()) * m_view->RowHeight();
        const QRect local(0, y, m_view->viewport()->width(), m_view->RowHeight());
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        const int first = m_view->FirstVisibleRow();
        // With row 10 on top and 5 visible rows, 10 to 14 count as visible and 15 does not.
        state.invisible = m_row < first || m_row >= first + m_view->VisibleRowCount();
        state.offscreen = state.invisible;
        state.focused = m_view->hasFocus() && m_view->CurrentRow() == m_row;
        return state;
    }

private:
    QPointer<PreviewView> m_view;
    int m_row;
};

class PreviewAccessible : public QAccessibleWidget {
public:
    explicit PreviewAccessible(PreviewView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~PreviewAccessible() override { ForgetRows(); }

    PreviewView* View() const { return static_cast<PreviewView*>(widget()); }

    int childCount() const override { return static_cast<int>(View()->LineCount()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The same index gives the same object until ForgetRows, so a client can compare rows it
        // was given earlier.
        if (const auto known = m_rows.find(index); known != m_rows.end())
            return QAccessible::accessibleInterface(known->second);
        auto* row = new PreviewRowAccessible(View(), index);
        // Registering hands the row to Qt's cache, which owns it from then on; the id kept here is
        // what ForgetRows deletes it by.
        m_rows.emplace(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const PreviewRowAccessible*>(child);
        return row && row->isValid() ? row->Row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = View()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!View()->viewport()->rect().contains(local))
            return nullptr;
        // With row 10 on top and a height of 20, a point at y = 45 gives 10 + 2 = 12. Below the
        // last line the index is too large and child() returns null.
        return child(View()->FirstVisibleRow() + local.y() / View()->RowHeight());
    }

    // Also called by the destructor, since the registered rows would otherwise stay in Qt's cache
    // after the list interface is gone.
    void ForgetRows()
    {
        for (const auto& [index, id] : m_rows)
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

private:
    mutable std::unordered_map<int, QAccessible::Id> m_rows;
};

QAccessibleInterface* MakePreviewAccessible(const QString&, QObject* object)
{
    // Qt offers the factory objects of other classes too; null lets it go on to its other
    // factories.
    if (auto* view = qobject_cast<PreviewView*>(object))
        return new PreviewAccessible(view);
    return nullptr;
}

}  // namespace

void InstallPreviewAccessibility()
{
    // The static's initializer runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(MakePreviewAccessible);
        return true;
    }();
    (void)installed;
}

void ForgetAccessibleRows(PreviewView* view)
{
    if (!QAccessible::isActive())
        return;
    // The old rows go before the event is sent, so a client that answers it by asking for children
    // gets new ones.
    if (auto* accessible = dynamic_cast<PreviewAccessible*>(QAccessible::queryAccessibleInterface(view)))
        accessible->ForgetRows();
    QAccessibleEvent event(view, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void TellCurrentRow(PreviewView* view, int row)
{
    if (!QAccessible::isActive() || row < 0)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    // The event names the view as its object and the row as child index, which Qt resolves through
    // child(). A negative row is turned away above because it stands for no child.
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

}  // namespace korvel
