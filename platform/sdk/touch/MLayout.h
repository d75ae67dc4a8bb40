#pragma once

#include <QGraphicsLinearLayout>

class MLinearLayoutPolicy;

// The toolkit's layout, placed by its policy. Only the linear policy stands in here, and a layout
// has one policy (the policy made last), which it owns.
class MLayout : public QGraphicsLinearLayout {
public:
    explicit MLayout(QGraphicsLayoutItem* parent = nullptr);
    ~MLayout() override;

    MLinearLayoutPolicy* policy() const { return policy_; }

private:
    friend class MLinearLayoutPolicy;
    MLinearLayoutPolicy* policy_ = nullptr;
};

// Items in a row or a column, each at its alignment inside its cell.
class MLinearLayoutPolicy {
public:
    MLinearLayoutPolicy(MLayout* layout, Qt::Orientation orientation);
    ~MLinearLayoutPolicy();
    MLinearLayoutPolicy(const MLinearLayoutPolicy&) = delete;
    MLinearLayoutPolicy& operator=(const MLinearLayoutPolicy&) = delete;

    MLayout* layout() const { return layout_; }
    Qt::Orientation orientation() const { return layout_->orientation(); }
    void setOrientation(Qt::Orientation orientation) { layout_->setOrientation(orientation); }
    void addItem(QGraphicsLayoutItem* item, Qt::Alignment alignment = Qt::Alignment());
    void insertItem(int index, QGraphicsLayoutItem* item,
                    Qt::Alignment alignment = Qt::Alignment());
    void removeItem(QGraphicsLayoutItem* item) { layout_->removeItem(item); }
    int count() const { return layout_->count(); }
    QGraphicsLayoutItem* itemAt(int index) const { return layout_->itemAt(index); }
    void setSpacing(qreal spacing) { layout_->setSpacing(spacing); }
    qreal spacing() const { return layout_->spacing(); }

private:
    MLayout* layout_;
};
