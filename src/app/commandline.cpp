/*
 * Answers --help, -h and --version by printing Portuguese text to stdout. answerInformationRequest
 * runs before any application object exists, so these need no display.
 */
#include "app/commandline.h"

#include "app/version.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace {

QString help() {
    return QStringLiteral(
        "Uso: vantelo [ARQUIVO.sql]\n"
        "\n"
        "Abre o Vantelo, a bancada de SQL do Zelmar Commerce. Com um arquivo, o\n"
        "texto do arquivo abre na primeira guia, com o nome do arquivo como\n"
        "título. Um caminho com espaços pode vir sem aspas: os argumentos são\n"
        "juntados com um espaço.\n"
        "\n"
        "  --help      mostra esta ajuda e sai\n"
        "  --version   mostra a versão e sai\n"
        "\n"
        "As configurações (Qelvo.ini, Gerenciador.ini, Historico.ini) são lidas\n"
        "primeiro da pasta de configuração do usuário (~/.config/vantelo) e depois\n"
        "da pasta do programa. Os apelidos de conexão ficam em\n"
        "~/.config/vantelo/aliases.ini.\n");
}

// Joins the identity's system name and splash line with the build's version macro.
QString version() {
    const Identity id = makeIdentity();
    return QStringLiteral("Zelmar %1 %2 (%3)\n")
        .arg(id.SystemName, id.splashVersionLine(), QStringLiteral(VANTELO_VERSION));
}

} // namespace

std::optional<int> answerInformationRequest(int argc, char** argv) {
    // With any other argument count, the command line is left for the program.
    if (argc != 2)
        return std::nullopt;
    QString text;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
        text = help();
    else if (std::strcmp(argv[1], "--version") == 0)
        text = version();
    else
        return std::nullopt;
    // The text is converted to the locale's encoding for the terminal, and the exit code is then
    // 0.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}
