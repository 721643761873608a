// A native window of one colour over the whole screen, for the Wayland
// session test: it writes a line "key" for every key it receives, so the
// test knows where its input went. The colour is the first argument.

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class ColourWindow : public QRasterWindow
{
public:
    explicit ColourWindow(const QColor &colour)
        : m_colour(colour)
    {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_colour); }
    void keyPressEvent(QKeyEvent *) override
    {
        std::fputs("key\n", stdout);
        std::fflush(stdout);
    }

private:
    QColor m_colour;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ColourWindow window(QColor(QCoreApplication::arguments().value(1, QStringLiteral("#c03070"))));
    window.showFullScreen();
    return app.exec();
}
