// The metadata segments of a JPEG: which are taken, where they go into
// another file, and the Orientation set upright in place.
#include "imaging/exiforientation.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpegmetadata.h"
#include "support/jpegfiles.h"
#include "support/metadatafiles.h"
#include "support/taggedjpeg.h"

#include <QTest>

namespace {

// Orientation 6 differs from upright 1, so a write shows in the bytes. The tests below change
// copies of this and rely on 6 where they set nothing else.
const ExifFields kCamera {6, false, "Brindlewick Camera", "2024:05:17 10:42:07"};

QByteArray exif(const ExifFields &fields)
{
    return jpegMarker(0xE1, exifBody(fields));
}

// Encoded anew on each call. Rows that compare two files built from separate calls need the
// encoder to give the same bytes for the same picture.
QByteArray photo()
{
    return encodeJpeg(detailedPicture(QSize(32, 24))).value();
}

// Where two equally long byte strings differ.
QList<qsizetype> differences(const QByteArray &a, const QByteArray &b)
{
    // Bytes past the shorter array are not reported, so callers compare the sizes first; a change
    // in length alone would give an empty list.
    QList<qsizetype> out;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out << i;
    return out;
}

// An XMP segment whose packet holds `description` inside rdf:Description.
QByteArray xmpWith(const QByteArray &description)
{
    // The text goes in while the rdf:Description start tag is still open, so `description` must
    // supply the closing '>' itself: " name='6'>" makes an attribute, "><name>6</name>" an
    // element. The explicit 29 keeps the zero byte that ends the signature, 28 characters and the
    // zero.
    return jpegMarker(0xE1,
        QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
            + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
              "xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
            + description + "</rdf:Description></rdf:RDF></x:xmpmeta>");
}

} // namespace

// Qt Test runs each slot once for every row of the slot of the same name ending in _data. The rows
// build whole files in memory from photo() and hand-made segments, so no test touches the disk.
class TstJpegMetadata : public QObject {
    Q_OBJECT
private slots:
    void takesExifXmpAndIcc_data();
    void takesExifXmpAndIcc();
    void damagedSegmentsEndTheWalk_data();
    void damagedSegmentsEndTheWalk();
    void segmentsGoAfterJfif();
    void orientationSetUprightInPlace_data();
    void orientationSetUprightInPlace();
    void noOrientationNothingChanged_data();
    void noOrientationNothingChanged();
    void xmpOrientationFollowsTheTag_data();
    void xmpOrientationFollowsTheTag();
    void xmpOrientationOnlyWhereItIs_data();
    void xmpOrientationOnlyWhereItIs();
};

void TstJpegMetadata::takesExifXmpAndIcc_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QList<QByteArray>>("expected");
    // The two bytes after the signature's zero are the part's number and the count of parts: 1 of
    // 2 here, 2 of 2 below. The length 14 covers 11 letters, the zero and these two.
    const QByteArray icc1 = jpegMarker(0xE2, QByteArray("ICC_PROFILE\0\1\2", 14) + "first half");
    const QByteArray icc2 = jpegMarker(0xE2, QByteArray("ICC_PROFILE\0\2\2", 14) + "second half");
    const QByteArray extendedXmp
        = jpegMarker(0xE1, QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) + "more");
    // Shares marker 0xE1 with EXIF and XMP, as the next one shares 0xE2 with ICC, so choosing by
    // marker alone would wrongly take both. The signature has to decide.
    const QByteArray otherApp1 = jpegMarker(0xE1, "SomethingElse");
    const QByteArray otherApp2 = jpegMarker(0xE2, QByteArray("MPF\0", 4) + "pictures");
    const QByteArray photoshop = jpegMarker(0xED, "Photoshop 3.0");
    const QByteArray comment = jpegMarker(0xFE, "comment");
    // The encoder's own JFIF segment does not count as metadata, hence an empty list.
    QTest::newRow("none") << photo() << QList<QByteArray> {};
    QTest::newRow("all three, in file order")
        << withTestSegments(photo(), {exif(kCamera), xmpSegment(), iccSegment()})
        << QList<QByteArray> {exif(kCamera), xmpSegment(), iccSegment()};
    // The two ICC parts stand apart, with XMP between them. They are expected as separate segments
    // in file order, neither joined nor grouped by kind.
    QTest::newRow("others left out")
        << withTestSegments(photo(),
               {comment, otherApp1, icc1, photoshop, xmpSegment(), otherApp2, extendedXmp, icc2,
                   exif(kCamera)})
        << QList<QByteArray> {icc1, xmpSegment(), extendedXmp, icc2, exif(kCamera)};
    QTest::newRow("before the JFIF segment")
        << withMarkers(photo(), exif(kCamera)) << QList<QByteArray> {exif(kCamera)};
}

void TstJpegMetadata::takesExifXmpAndIcc()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QList<QByteArray>, expected);
    // Compares complete segments, marker and length bytes included, so that the result can be
    // written into another file as it is.
    QCOMPARE(metadataSegments(jpeg), expected);
}

void TstJpegMetadata::damagedSegmentsEndTheWalk_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<int>("found");
    // The sound XMP segment comes first and the damage is done to the EXIF behind it, so a count
    // of 1 shows that what was read before the damage is kept.
    const QByteArray tagged = withTestSegments(photo(), {xmpSegment(), exif(kCamera)});
    // Points at the marker's 0xFF. The length follows at +2 (high byte) and +3 (low byte).
    const qsizetype exifAt = tagged.indexOf(exif(kCamera));
    QByteArray longer = tagged;
    longer[exifAt + 2] = char(0x7F); // a length far beyond the file
    QByteArray tooShort = tagged;
    // Makes the length 1. A segment's length counts its own two bytes, so anything below 2 is
    // impossible, and a walk that trusted it would step to a place inside the length itself.
    tooShort[exifAt + 2] = 0;
    tooShort[exifAt + 3] = 1;
    QTest::newRow("whole") << tagged << 2;
    QTest::newRow("cut inside the EXIF segment") << tagged.left(exifAt + 20) << 1;
    QTest::newRow("length beyond the file") << longer << 1;
    QTest::newRow("length below its own size") << tooShort << 1;
    // Without the two start bytes nothing is taken, although both segments are still whole.
    QTest::newRow("no start marker") << tagged.mid(2) << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TstJpegMetadata::damagedSegmentsEndTheWalk()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(int, found);
    QCOMPARE(metadataSegments(jpeg).size(), found);
}

void TstJpegMetadata::segmentsGoAfterJfif()
{
    const QByteArray target = photo();
    const QList<QByteArray> segments {exif(kCamera), xmpSegment(), iccSegment()};
    const QByteArray out = withSegments(target, segments);
    QCOMPARE(metadataSegments(out), segments);
    // The JFIF segment stays first, and the picture is the same.
    QCOMPARE(appSegments(out).constFirst(), appSegments(target).constFirst());
    // Skips two marker bytes and two length bytes to reach the signature.
    QVERIFY(appSegments(out).constFirst().mid(4).startsWith(QByteArray("JFIF\0", 5)));
    QCOMPARE(decodeJpeg(out, 1).value(), decodeJpeg(target, 1).value());
    QCOMPARE(readExifOrientation(out).value, 6);
    // A file without JFIF takes them right after its start.
    const QByteArray bare
        = target.left(2) + target.mid(2 + appSegments(target).constFirst().size());
    // The bytes must match exactly: the two start bytes, the segments in the given order, then the
    // rest untouched.
    QCOMPARE(withSegments(bare, segments), bare.left(2) + segments.join() + bare.mid(2));
    // Input that is not a JPEG comes back unchanged rather than empty.
    QCOMPARE(withSegments(QByteArray("no picture"), segments), QByteArray("no picture"));
}

void TstJpegMetadata::orientationSetUprightInPlace_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    // Sixteen rows. Orientation 1 is among them: the call must still report success there,
    // although no byte needs to change.
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const bool big : {false, true})
            QTest::addRow("%d, %s", orientation, big ? "MM" : "II") << orientation << big;
}

void TstJpegMetadata::orientationSetUprightInPlace()
{
    QFETCH(int, orientation);
    QFETCH(bool, bigEndian);
    ExifFields fields = kCamera;
    fields.orientation = orientation;
    fields.bigEndian = bigEndian;
    const QByteArray tagged = withTestSegments(photo(), {exif(fields), xmpSegment()});
    QByteArray upright = tagged;
    QVERIFY(setOrientationUpright(upright));
    QCOMPARE(upright.size(), tagged.size());
    QCOMPARE(readExifOrientation(upright).value, 1);
    // Only the value's bytes change, and only where they differ from 1.
    const qsizetype at = readExifOrientation(tagged).offset;
    // The offset counts from the start of the file, so it compares directly with these positions.
    // For 6 in "II" order the value goes from 06 00 to 01 00 and only the first byte differs.
    for (const qsizetype changed : differences(upright, tagged))
        QVERIFY(changed == at || changed == at + 1);
    QCOMPARE(upright.mid(at, 2), bigEndian ? QByteArray("\0\1", 2) : QByteArray("\1\0", 2));
}

void TstJpegMetadata::noOrientationNothingChanged_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    ExifFields untagged = kCamera;
    // With 0 the EXIF block is written without an orientation tag, unlike a tag that holds an odd
    // value.
    untagged.orientation = 0;
    QTest::newRow("no EXIF") << photo();
    QTest::newRow("EXIF without the tag") << withTestSegments(photo(), {exif(untagged)});
    QTest::newRow("not a JPEG") << QByteArray("not a picture");
}

void TstJpegMetadata::noOrientationNothingChanged()
{
    QFETCH(QByteArray, jpeg);
    QByteArray copy = jpeg;
    // False means that nothing was written; an orientation that is already 1 gives true instead.
    QVERIFY(!setOrientationUpright(copy));
    QCOMPARE(copy, jpeg);
}

void TstJpegMetadata::xmpOrientationFollowsTheTag_data()
{
    // The digit 6 may appear in a row only as an orientation value, because the expected results
    // are made by replacing every '6' in the text.
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<int>("values"); // how many orientation values it holds
    QTest::newRow("attribute") << QByteArray(" tiff:Orientation=\"6\">") << 1;
    QTest::newRow("attribute, single quotes") << QByteArray(" tiff:Orientation='6'>") << 1;
    QTest::newRow("attribute, spaces about =")
        << QByteArray("\n   tiff:Make=\"X\"\n   tiff:Orientation = \"6\"\n>") << 1;
    QTest::newRow("element") << QByteArray("><tiff:Orientation>6</tiff:Orientation>") << 1;
    QTest::newRow("element, spaced")
        << QByteArray(">\n <tiff:Orientation >\n 6 \n</tiff:Orientation>") << 1;
    QTest::newRow("both forms") << QByteArray(
        " tiff:Orientation=\"6\"><tiff:Orientation>6</tiff:Orientation>")
                                << 2;
}

// A lossless save sets the XMP orientation as it sets the EXIF tag, in the
// same bytes: only the digits change.
void TstJpegMetadata::xmpOrientationFollowsTheTag()
{
    QFETCH(QByteArray, description);
    QFETCH(int, values);
    const QByteArray xmp = xmpWith(description);
    const QByteArray tagged = withTestSegments(photo(), {exif(kCamera), xmp});
    const qsizetype tagAt = readExifOrientation(tagged).offset;
    const qsizetype xmpAt = tagged.indexOf(xmp);

    // 6 is left out because the file already holds it: no digit would change and the count below
    // would be 0.
    for (const int orientation : {1, 3, 8}) {
        QByteArray saved = tagged;
        if (orientation == 1) {
            QVERIFY(setOrientationUpright(saved));
        } else {
            // Returns a new file and leaves its argument alone, while setOrientationUpright writes
            // into the array it is given.
            const auto with = withOrientation(tagged, orientation);
            QVERIFY(with);
            saved = *with;
        }
        QCOMPARE(saved.size(), tagged.size());
        QCOMPARE(readExifOrientation(saved).value, orientation);
        int digits = 0;
        for (const qsizetype changed : differences(saved, tagged)) {
            // The EXIF value takes two bytes and was checked above; what remains must be XMP
            // digits.
            if (changed == tagAt || changed == tagAt + 1)
                continue;
            QVERIFY(changed > xmpAt && changed < xmpAt + xmp.size());
            QCOMPARE(tagged[changed], '6');
            QCOMPARE(saved[changed], char('0' + orientation));
            ++digits;
        }
        // Catches a value that was passed over: in the row with both forms, changing only the
        // attribute would give 1 instead of 2.
        QCOMPARE(digits, values);
    }
    // A file with no Exif block gets one, and its XMP the same value.
    const QByteArray untagged = withTestSegments(photo(), {xmp});
    const auto added = withOrientation(untagged, 8);
    QVERIFY(added);
    QCOMPARE(readExifOrientation(*added).value, 8);
    // The XMP is still the last metadata segment, so the new Exif block was put ahead of it.
    QCOMPARE(
        metadataSegments(*added).constLast(), xmpWith(QByteArray(description).replace('6', '8')));
    // The XMP alone is set upright too.
    QByteArray xmpOnly = untagged;
    QVERIFY(setOrientationUpright(xmpOnly));
    // A list of one segment also shows that setting upright adds no Exif block, unlike
    // withOrientation.
    QCOMPARE(metadataSegments(xmpOnly),
        QList<QByteArray> {xmpWith(QByteArray(description).replace('6', '1'))});
}

void TstJpegMetadata::xmpOrientationOnlyWhereItIs_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QByteArray>("upright"); // empty: left as it is
    const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
    QTest::newRow("in the XMP segment")
        << withTestSegments(photo(), {xmpWith(" tiff:Orientation=\"6\">")})
        << withTestSegments(photo(), {xmpWith(" tiff:Orientation=\"1\">")});
    // The closing quote is the segment's last byte. A value that ends exactly there is whole and
    // must be written.
    QTest::newRow("in the XMP segment, at its very end")
        << withTestSegments(photo(), {jpegMarker(0xE1, xmpSignature + " tiff:Orientation='8'")})
        << withTestSegments(photo(), {jpegMarker(0xE1, xmpSignature + " tiff:Orientation='1'")});
    // Replacing one digit here would turn 16 into another number, so the quote has to follow the
    // first digit directly.
    QTest::newRow("a value of two digits")
        << withTestSegments(photo(), {xmpWith(" tiff:Orientation=\"16\">")}) << QByteArray();
    QTest::newRow("a value out of range")
        << withTestSegments(photo(), {xmpWith(" tiff:Orientation=\"9\">")}) << QByteArray();
    QTest::newRow("quotes that do not match")
        << withTestSegments(photo(), {xmpWith(" tiff:Orientation=\"6'>")}) << QByteArray();
    // The searched name is found inside a longer one; the character before it has to be looked at
    // too.
    QTest::newRow("another name ending so")
        << withTestSegments(photo(), {xmpWith(" xtiff:Orientation=\"6\">")}) << QByteArray();
    QTest::newRow("an element not closed")
        << withTestSegments(photo(), {xmpWith("><tiff:Orientation>6</tiff:Other>")})
        << QByteArray();
    // The segment ends inside the value, the rest in the next one.
    QTest::newRow("cut by the segment's end") << withTestSegments(photo(),
        {jpegMarker(0xE1, xmpSignature + "<a tiff:Orientation=\""),
            jpegMarker(0xFE, "6\" comment")}) << QByteArray();
    // The extended segment is copied as metadata, yet an orientation in it is not rewritten. The
    // ordinary XMP before it holds none.
    QTest::newRow("in the extended XMP") << withTestSegments(photo(),
        {xmpWith(" tiff:Make='X'>"),
            jpegMarker(0xE1,
                QByteArray("http://ns.adobe.com/xmp/extension/\0", 35)
                    + " tiff:Orientation=\"6\"")})
                                         << QByteArray();
    QTest::newRow("in a comment") << withTestSegments(
        photo(), {jpegMarker(0xFE, " tiff:Orientation=\"6\"")})
                                  << QByteArray();
    // Plain text behind the picture, in both forms. The search has to stop where the segments end
    // and not run through the whole file.
    QTest::newRow("after the first scan")
        << photo() + QByteArray(" tiff:Orientation=\"6\" <tiff:Orientation>6</tiff:Orientation>")
        << QByteArray();
    // The name ends with the segment, so looking for '=' or '>' after it must not go on into the
    // bytes that follow.
    QTest::newRow("the packet's very end")
        << withTestSegments(photo(), {jpegMarker(0xE1, xmpSignature + " tiff:Orientation")})
        << QByteArray();
}

// Nothing but a value that stands whole in the XMP segment is written.
void TstJpegMetadata::xmpOrientationOnlyWhereItIs()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QByteArray, upright);
    const QByteArray expected = upright.isEmpty() ? jpeg : upright;
    QByteArray copy = jpeg;
    // The result has to agree with the bytes: true just when a value was written.
    QCOMPARE(setXmpOrientation(copy, 1), !upright.isEmpty());
    QCOMPARE(copy, expected);
    // Starts again from the original, since the first call may already have written the value.
    // These files hold no EXIF, so the second call's result rests on the XMP alone.
    copy = jpeg;
    QCOMPARE(setOrientationUpright(copy), !upright.isEmpty());
    QCOMPARE(copy, expected);
}

QTEST_GUILESS_MAIN(TstJpegMetadata)
#include "tst_jpegmetadata.moc"
