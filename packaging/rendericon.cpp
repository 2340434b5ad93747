// Renders the program's SVG icon into the PNG sizes of the icon theme, at
// build time, so the pictures never drift from the drawing.
// Usage: vantelo-render-icon ICON.svg OUTPUT-FOLDER SIZE...
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("Uso: vantelo-render-icon ICONE.svg PASTA TAMANHO...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "vantelo-render-icon: %s não é um SVG legível\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString out = QStringLiteral("%1/%2x%2.png").arg(args[2]).arg(size);
        if (!image.save(out)) {
            std::fprintf(stderr, "vantelo-render-icon: não foi possível gravar %s\n",
                         out.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
