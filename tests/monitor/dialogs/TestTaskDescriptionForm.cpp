/*
 * Checks the task description dialog offline by feeding it TaskInfo records, either from the
 * session cache with requestUpdateTask or by emitting the client's taskInfoUpdated signal. init
 * builds an offline client and a 394 by 565 list window at 100,120. createForm hands that window
 * to each dialog so the dialog's placement can be checked, and cleanup destroys the dialog, the
 * list window and the client in that order. The helpers build text orders and read links and plain
 * text back out of label HTML. Tests cover the placeholders, filtering by task id, the responsible
 * line, attachment sizes, page switching, text order links, the description browser's loading and
 * link rules, and hide and restore.
 */
#include "client/Velmora.h"
#include "dialogs/SafeTextBrowser.h"
#include "dialogs/ScrollText.h"
#include "dialogs/TaskDescriptionForm.h"
#include "model/Session.h"
#include "support/PageRecorder.h"
#include "support/TaskRecords.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Every field is derived from id, so two orders differ in title, requirements and keyword phrase.
// The keyword's counts 2 and 4 appear later as Точн. 2 and Неточн. 4.
TextTask textOrder(const QString &id, const QString &page, const QString &count)
{
    TextTask text;
    text.id = id;
    text.title = QStringLiteral("Текст ") + id;
    // TolerantMode fixes up stray characters instead of rejecting them, so the odd addresses in
    // textOrderAddress still reach the dialog as a QUrl.
    text.page = QUrl(page, QUrl::TolerantMode);
    text.task = QStringLiteral("Требования ") + id;
    text.min_count = count;
    text.keywords = {
        Keyword{QStringLiteral("1"), QStringLiteral("фраза ") + id, QStringLiteral("2"), QStringLiteral("4")}};
    return text;
}

/// The links of a rich text, in order.
QStringList anchors(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    QStringList hrefs;
    // Collects the href of each anchor fragment in document order; text without a link adds
    // nothing.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                hrefs << it.fragment().charFormat().anchorHref();
        }
    }
    return hrefs;
}

// Parses the HTML as a label would and returns its visible text, with entities decoded.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

// The description of one task, offline (the service address answers
// nothing), fed through the session's cache and the client's signal.
class TestTaskDescriptionForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("VELMORA_SERVICE_URL", "https://127.0.0.1:9"); }

    void init()
    {
        m_velmora = std::make_unique<Velmora>();
        m_velmora->setSkipSaveOnExit(true);
        m_velmora->session()->setOnline(false);
        m_listWindow = std::make_unique<QWidget>();
        // This size and position are what the dialog's placement is measured against in
        // placeholdersUntilItsDescriptionArrives.
        m_listWindow->resize(394, 565);
        m_listWindow->move(100, 120);
    }

    void cleanup()
    {
        m_form.reset();
        m_listWindow.reset();
        m_velmora.reset();
    }

    void placeholdersUntilItsDescriptionArrives()
    {
        createForm(QStringLiteral("101"));
        QCOMPARE(m_form->size(), QSize(361, 437));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Цели задачи"));
        // With the list window 394 wide, the dialog's right edge lands at the screen's available
        // right edge minus 394, and its top at the list window's y of 120.
        QCOMPARE(m_form->pos(), QPoint(m_form->screen()->availableGeometry().right() - 394 - 361, 120));
        QCOMPARE(title()->text(), QStringLiteral("..."));
        QCOMPARE(label("lbTaskDeadline")->text(), QStringLiteral("..."));
        // Before any description arrives, lbTaskTitle is hidden and the scrolling title carries
        // the placeholder. The main page is shown and the text order page is hidden.
        QVERIFY(!label("lbTaskTitle")->isVisibleTo(m_form.get()));
        QVERIFY(widget("mainWidget")->isVisibleTo(m_form.get()));
        QVERIFY(!widget("copyrightTasksWidget")->isVisibleTo(m_form.get()));

        // Offline, a refresh shows what the session keeps.
        m_velmora->session()->setTaskInfo(QStringLiteral("101"), sampleTaskInfo());
        m_form->requestUpdateTask(QStringLiteral("101"));
        QCOMPARE(title()->text(), QStringLiteral("Сверстать форму входа"));
        QCOMPARE(title()->toolTip(), QStringLiteral("Сверстать форму входа"));
        QCOMPARE(label("lbTaskDeadline")->text(), QStringLiteral("Истекает: 2026-12-24 18:30:00"));
        QCOMPARE(label("lbResponsible")->text(), QStringLiteral("Ответственные: Ivan, Olga, Petr"));
        QCOMPARE(label("lbAttachmentsNumber")->text(), QStringLiteral("1"));
        QCOMPARE(browser("textTask")->toPlainText(), QStringLiteral("Описание\nв две строки"));
        QVERIFY(button("pbCopyrightTasks")->isEnabled());
    }

    void anotherTasksDescriptionChangesNothing()
    {
        m_velmora->session()->setTaskInfo(QStringLiteral("101"), sampleTaskInfo());
        createForm(QStringLiteral("101"));
        TaskInfo other;
        other.id = QStringLiteral("102");
        other.title = QStringLiteral("Чужая задача");
        other.text = QStringLiteral("чужое описание");
        // A description for task 102 must be ignored by the dialog for 101.
        emit m_velmora->taskInfoUpdated(other);
        emit m_velmora->taskInfoUpdated(TaskInfo()); // nothing cached: an empty description
        QCOMPARE(title()->text(), QStringLiteral("Сверстать форму входа"));
        QCOMPARE(browser("textTask")->toPlainText(), QStringLiteral("Описание\nв две строки"));
        // The attachment list still holds the single cached file.
        QCOMPARE(attachments()->count(), 1);
    }

    void responsiblePeople_data()
    {
        QTest::addColumn<QStringList>("names"); // executor, creator, auditor
        QTest::addColumn<QString>("shown");
        // Duplicate names are dropped, keeping the first occurrence, and empty names are skipped.
        // With nobody, the prefix stays with nothing after it.
        QTest::newRow("the same person thrice") << QStringList{"Ivan", "Ivan", "Ivan"} << "Ответственные: Ivan";
        QTest::newRow("no executor") << QStringList{"", "Olga", "Petr"} << "Ответственные: Olga, Petr";
        QTest::newRow("nobody") << QStringList{"", "", ""} << "Ответственные: ";
        QTest::newRow("auditor as executor") << QStringList{"Ivan", "Olga", "Ivan"} << "Ответственные: Ivan, Olga";
        QTest::newRow("a name that looks like markup")
            << QStringList{"<b>Ivan</b>", "", ""} << "Ответственные: <b>Ivan</b>";
    }

    void responsiblePeople()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, shown);
        TaskInfo info = sampleTaskInfo();
        info.executor_name = names.at(0);
        info.creator_name = names.at(1);
        info.auditor_name = names.at(2);
        createForm(info.id);
        emit m_velmora->taskInfoUpdated(info);
        QCOMPARE(label("lbResponsible")->text(), shown);
        // Plain text format shows a name that resembles markup literally.
        QCOMPARE(label("lbResponsible")->textFormat(), Qt::PlainText);
    }

    void attachmentSizes_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("shown");
        // Sizes are divided by 1024 per step with two decimals, up to TB as the largest unit. For
        // example, 1536 / 1024 = 1.50 KB, and 2^50 bytes stays at 1024.00 TB.
        QTest::newRow("nothing") << "0"
                                 << "0.00 B";
        QTest::newRow("just under a kilobyte") << "1023"
                                               << "1023.00 B";
        QTest::newRow("a kilobyte and a half") << "1536"
                                               << "1.50 KB";
        QTest::newRow("a megabyte") << "1048576"
                                    << "1.00 MB";
        QTest::newRow("a petabyte stays in terabytes") << "1125899906842624"
                                                       << "1024.00 TB";
        // Anything that does not parse as an unsigned 64-bit number, whether text, empty, negative
        // or too large, shows as 0.00 B.
        QTest::newRow("not a number") << "12 KB"
                                      << "0.00 B";
        QTest::newRow("empty") << ""
                               << "0.00 B";
        QTest::newRow("negative") << "-2048"
                                  << "0.00 B";
        QTest::newRow("beyond 64 bits") << "99999999999999999999999"
                                        << "0.00 B";
        // 2^64 - 1 bytes divided by 1024 four times is just under 2^24 = 16777216, which rounds to
        // 16777216.00 TB.
        QTest::newRow("the largest 64-bit number") << "18446744073709551615"
                                                   << "16777216.00 TB";
    }

    void attachmentSizes()
    {
        QFETCH(QString, size);
        QFETCH(QString, shown);
        TaskInfo info = sampleTaskInfo();
        info.files = {Attachment{QStringLiteral("1"), QStringLiteral("f1"), QStringLiteral("<b>отчёт</b>.pdf"), size}};
        createForm(info.id);
        emit m_velmora->taskInfoUpdated(info);
        QCOMPARE(attachments()->count(), 1);
        // Each list item carries a widget with two labels: the name first, then the size.
        const QList<QLabel *> labels = attachments()->itemWidget(attachments()->item(0))->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.at(0)->text(), QStringLiteral("<b>отчёт</b>.pdf")); // a name, never markup
        QCOMPARE(labels.at(0)->textFormat(), Qt::PlainText);
        QCOMPARE(labels.at(1)->text(), shown);
    }

    void noAttachmentsAndNoTextOrders()
    {
        createForm(QStringLiteral("101"));
        emit m_velmora->taskInfoUpdated(sampleTaskInfo());
        // The text order page is opened first, so the later bare update must bring back the main
        // page.
        button("pbCopyrightTasks")->click();
        QVERIFY(widget("copyrightTasksWidget")->isVisibleTo(m_form.get()));

        TaskInfo bare = sampleTaskInfo();
        bare.files.clear();
        bare.texts.clear();
        emit m_velmora->taskInfoUpdated(bare);
        QCOMPARE(label("lbAttachmentsNumber")->text(), QStringLiteral("0"));
        QCOMPARE(attachments()->count(), 0);
        // With no text orders, the page button is disabled and the view returns to the main page.
        QVERIFY(!button("pbCopyrightTasks")->isEnabled());
        QVERIFY(widget("mainWidget")->isVisibleTo(m_form.get()));
        QVERIFY(!widget("copyrightTasksWidget")->isVisibleTo(m_form.get()));
        // The shown page's button is the pressed one.
        QVERIFY(button("pbMainInfo")->isChecked());
        QVERIFY(!button("pbCopyrightTasks")->isChecked());
    }

    void textOrders()
    {
        TaskInfo info = sampleTaskInfo();
        info.texts = {textOrder(QStringLiteral("1"), QStringLiteral("https://example.com/one"), QStringLiteral("300")),
                      textOrder(QStringLiteral("2"), QStringLiteral("https://example.com/two"), QStringLiteral("900"))};
        createForm(info.id);
        emit m_velmora->taskInfoUpdated(info);
        button("pbCopyrightTasks")->click();
        QVERIFY(!widget("mainWidget")->isVisibleTo(m_form.get()));
        QComboBox *texts = m_form->findChild<QComboBox *>(QStringLiteral("cbTexts"));
        QCOMPARE(texts->count(), 2);
        // Each combo item carries its order's title as a tooltip, and an update selects the first
        // order.
        QCOMPARE(texts->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("Текст 2"));
        QCOMPARE(texts->currentIndex(), 0);
        QCOMPARE(label("lbSignNumber")->text(), QStringLiteral("Количество знаков: 300"));

        // Switching orders refreshes the link, requirements, sign count and keyword rows from that
        // order.
        texts->setCurrentIndex(1);
        QCOMPARE(anchors(label("lbUrl")->text()), QStringList{"https://example.com/two"});
        QCOMPARE(browser("textRequirements")->toPlainText(), QStringLiteral("Требования 2"));
        QCOMPARE(label("lbSignNumber")->text(), QStringLiteral("Количество знаков: 900"));
        const QStringList row = keywordRow(0);
        // The first keyword row's labels are the phrase, then the exact and inexact counts.
        QCOMPARE(row, (QStringList{"фраза 2", "Точн. 2", "Неточн. 4"}));

        // A refresh shows the first text order again; the page stays.
        emit m_velmora->taskInfoUpdated(info);
        QCOMPARE(texts->currentIndex(), 0);
        QCOMPARE(label("lbSignNumber")->text(), QStringLiteral("Количество знаков: 300"));
        QCOMPARE(keywordRow(0).first(), QStringLiteral("фраза 1"));
        QVERIFY(widget("copyrightTasksWidget")->isVisibleTo(m_form.get()));

        // The two page buttons act as a pair: clicking one checks it, unchecks the other, and
        // switches the shown page.
        QVERIFY(button("pbCopyrightTasks")->isChecked());
        button("pbMainInfo")->click();
        QVERIFY(widget("mainWidget")->isVisibleTo(m_form.get()));
        QVERIFY(!widget("copyrightTasksWidget")->isVisibleTo(m_form.get()));
        QVERIFY(button("pbMainInfo")->isChecked());
        QVERIFY(!button("pbCopyrightTasks")->isChecked());
    }

    void textOrderAddress_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("a web page") << "https://example.com/a?b=1&c=2" << QStringList{"https://example.com/a?b=1&c=2"};
        QTest::newRow("plain http") << "http://example.com/" << QStringList{"http://example.com/"};
        // Quotes, angle brackets and spaces come out percent-encoded in the href and never as live
        // markup.
        QTest::newRow("quotes and markup stay text")
            << "https://example.com/\"><img src=x onerror=1><b>x</b>"
            << QStringList{"https://example.com/%22%3E%3Cimg%20src=x%20onerror=1%3E%3Cb%3Ex%3C/b%3E"};
        // Text that looks like character references stays literal in the href and is not decoded.
        QTest::newRow("character references stay as typed")
            << "https://example.com/?x=&lt;b&gt;&amp;" << QStringList{"https://example.com/?x=&lt;b&gt;&amp;"};
        // Only http and https addresses with a host become links. Other schemes, addresses without
        // a host, and empty input yield no anchor.
        QTest::newRow("a local file is no link") << "file:///etc/passwd" << QStringList{};
        QTest::newRow("a script is no link") << "javascript:alert(1)" << QStringList{};
        QTest::newRow("no host is no link") << "https:relative/page" << QStringList{};
        QTest::newRow("nothing at all") << "" << QStringList{};
    }

    void textOrderAddress()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, links);
        TaskInfo info = sampleTaskInfo();
        info.texts = {textOrder(QStringLiteral("1"), page, QStringLiteral("1"))};
        createForm(info.id);
        emit m_velmora->taskInfoUpdated(info);
        const QString html = label("lbUrl")->text();
        QCOMPARE(anchors(html), links);
        // The visible text is the address as QUrl prints it, whether or not a link was made.
        QCOMPARE(plainText(html), QStringLiteral("URL: ") + info.texts.first().page.toString());
        // No img or b tag appears in the raw HTML, so address text never reaches the label as
        // markup.
        QVERIFY(!html.contains(QStringLiteral("<img")) && !html.contains(QStringLiteral("<b>")));
    }

    void descriptionLoadsNothingAndOpensOnlyWebLinks()
    {
        QTemporaryDir folder;
        // A real 40 by 40 red image on disk, referred to both by path and by file URL, lets the
        // test tell whether the browser loaded it.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString picture = folder.filePath(QStringLiteral("secret.png"));
        QVERIFY(red.save(picture));
        const QUrl pictureUrl = QUrl::fromLocalFile(picture);
        TaskInfo info = sampleTaskInfo();
        info.text = QStringLiteral("<p><img src=\"%1\"><img src=\"%2\"></p>"
                                   "<p><a href=\"https://example.com/web\">web</a> "
                                   "<a href=\"file:///etc/passwd\">file</a> <a href=\"other.html\">other</a></p>")
                        .arg(picture, pictureUrl.toString());
        createForm(info.id);
        m_form->show();
        emit m_velmora->taskInfoUpdated(info);

        SafeTextBrowser *text = browser("textTask");
        for (const QUrl &url : {QUrl(picture), pictureUrl}) {
            const QImage loaded = text->document()->resource(QTextDocument::ImageResource, url).value<QImage>();
            // The resource must not have the picture's size, so neither the path nor the file URL
            // was loaded from disk.
            QVERIFY2(loaded.size() != red.size(), qPrintable(url.toString()));
        }

        // web.pages and files.pages are read after the clicks. Only the https link may appear, and
        // nothing for file.
        PageRecorder web(QStringLiteral("https"));
        PageRecorder files(QStringLiteral("file"));
        // The relative and file links are clicked before the web one.
        for (const char *word : {"other", "file", "web"})
            clickWord(text, QLatin1String(word));
        QCOMPARE(web.pages, QStringList{"https://example.com/web"});
        QVERIFY(files.pages.isEmpty());
        // The browser never navigates: its source stays empty and the text of all three links is
        // still there.
        QVERIFY(text->source().isEmpty());
        QVERIFY(text->toPlainText().contains(QStringLiteral("web file other")));
    }

    void hideAllRestoresOnlyWhatWasVisible()
    {
        createForm(QStringLiteral("101"));
        // hideAll on a hidden dialog leaves showAll nothing to restore. On a shown dialog, showAll
        // brings it back.
        m_form->hideAll();
        m_form->showAll();
        QVERIFY(!m_form->isVisible());
        m_form->show();
        m_form->hideAll();
        QVERIFY(!m_form->isVisible());
        m_form->showAll();
        QVERIFY(m_form->isVisible());
        button("pbHide")->click();
        QVERIFY(!m_form->isVisible());
    }

private:
    void createForm(const QString &taskId)
    {
        // The list window is passed in for placement. Assigning to m_form destroys any previous
        // dialog, so only one exists at a time.
        m_form = std::make_unique<TaskDescriptionForm>(taskId, m_velmora.get(), m_listWindow.get());
    }

    QWidget *widget(const char *name) const { return m_form->findChild<QWidget *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return m_form->findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return m_form->findChild<QPushButton *>(QLatin1String(name)); }
    SafeTextBrowser *browser(const char *name) const
    {
        return m_form->findChild<SafeTextBrowser *>(QLatin1String(name));
    }
    // An unnamed findChild returns the first ScrollText under the dialog, which the tests treat as
    // the title.
    ScrollText *title() const { return m_form->findChild<ScrollText *>(); }
    QListWidget *attachments() const { return m_form->findChild<QListWidget *>(QStringLiteral("listAttachments")); }

    QStringList keywordRow(int row) const
    {
        auto *list = m_form->findChild<QListWidget *>(QStringLiteral("listKeywords"));
        QStringList texts;
        // findChildren searches recursively, so every label inside the row's item widget is read
        // in child order.
        for (QLabel *label : list->itemWidget(list->item(row))->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    /// Clicks the middle of \a word in \a browser as a user would.
    static void clickWord(QTextBrowser *browser, const QString &word)
    {
        QTextCursor cursor = browser->document()->find(word);
        QVERIFY2(!cursor.isNull(), qPrintable(word));
        // Moves one character into the word, so the cursor rectangle sits inside the link rather
        // than on its left boundary.
        cursor.setPosition(cursor.selectionStart() + 1);
        const QPoint at = browser->cursorRect(cursor).center();
        // The viewport receives a text browser's mouse events, so the click is sent there, at that
        // character's centre.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    std::unique_ptr<Velmora> m_velmora;
    std::unique_ptr<QWidget> m_listWindow;
    std::unique_ptr<TaskDescriptionForm> m_form;
};

QTEST_MAIN(TestTaskDescriptionForm)
#include "TestTaskDescriptionForm.moc"
