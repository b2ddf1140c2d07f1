#pragma once

#include <QFrame>

// A plain coloured panel whose children are placed by hand; it reports its
// resizes so its owner can lay them out.
class ColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit ColorPanel(QWidget *parent = nullptr);

    qint32 Color() const;
    void setColor(qint32 value);

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
