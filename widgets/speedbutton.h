#pragma once

#include <QIcon>
#include <QToolButton>

// A flat toolbar button with a picture, a tag that tells shared handlers
// apart, a "short|long" hint, and an optional toggle group in which each
// click flips the down state.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);

    int Tag = 0;

    QString Hint() const { return hintText; }
    void setHint(const QString &hint);

    // Group 0 buttons only show as down while pressed; in a group that
    // allows all up, a click flips the state.
    int GroupIndex() const { return group; }
    void setGroupIndex(int index);
    bool isDownState() const { return isChecked(); }
    void setDownState(bool down) { setChecked(down); }

    // The four pictures of a toggle: up, disabled, pressed and down.
    void setPictures(
        const QIcon &up, const QIcon &disabled, const QIcon &pressed, const QIcon &down);

private:
    QString hintText;
    int group = 0;
};
