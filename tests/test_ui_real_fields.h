#pragma once
// The real fields of a window, typed into as a user does: every number box with a fractional
// value under a window keeps each value typed into it within its range, and shows it as typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QString>
#include <QTest>

namespace realfields {

// Types text over what the box shows, then leaves the box as Tab does.
inline void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Types each value that lies in a field's range into each of the boxes; each must keep it exactly.
// Returns how many boxes there are.
inline qsizetype expectTypedValuesKept(const QList<QDoubleSpinBox*>& boxes, const char* where)
{
    static const char* const typed[] = {"4.25", "2.25", "12.75", "0.35", "7.125", "99.95"};
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QDoubleSpinBox* box = boxes[i];
        int tried = 0;
        for (const char* t : typed) {
            const QString text = QString::fromLatin1(t);
            const double v = text.toDouble();
            if (v < box->minimum() || v > box->maximum())
                continue;
            ++tried;
            typeInto(box, text);
            EXPECT_EQ(box->value(), v) << where << ": field " << i << " typed " << t;
            EXPECT_EQ(box->text().toStdString(), t) << where << ": field " << i;
        }
        EXPECT_GT(tried, 0) << where << ": field " << i << " takes none of the values";
    }
    return boxes.size();
}

// The same for every real field under root.
inline qsizetype expectTypedValuesKept(QWidget* root, const char* where)
{
    return expectTypedValuesKept(root->findChildren<QDoubleSpinBox*>(), where);
}

} // namespace realfields
