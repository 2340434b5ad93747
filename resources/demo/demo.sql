-- Seed of the DEMO alias: a small Zelmar Commerce database.
-- One statement per group of lines, each ended by a semicolon at a line end.
CREATE TABLE ZM_ARQ (
  nomarq VARCHAR(30) NOT NULL PRIMARY KEY,
  desarq VARCHAR(60) NOT NULL,
  modarq CHAR(3) NOT NULL
);
INSERT INTO ZM_ARQ VALUES ('ZM_CLI', 'Cadastro de clientes', 'VEN');
INSERT INTO ZM_ARQ VALUES ('TP_CLI', 'Tipos de cliente', 'VEN');
INSERT INTO ZM_ARQ VALUES ('ZM_LAY', 'Layouts de arquivos e relatórios', 'SIS');
INSERT INTO ZM_ARQ VALUES ('ZM_DOM', 'Domínios de campos', 'SIS');
INSERT INTO ZM_ARQ VALUES ('ZM_USU', 'Usuários do sistema', 'SIS');
INSERT INTO ZM_ARQ VALUES ('ZM_ARQ', 'Tabelas do sistema', 'SIS');
CREATE TABLE tp_cli (
  tipcli SMALLINT NOT NULL PRIMARY KEY,
  destip VARCHAR(40) NOT NULL,
  limcre NUMERIC(12,2) NOT NULL DEFAULT 0
);
INSERT INTO tp_cli VALUES (1, 'Consumidor final', 1500.00);
INSERT INTO tp_cli VALUES (2, 'Revenda', 25000.00);
INSERT INTO tp_cli VALUES (3, 'Atacado', 120000.00);
INSERT INTO tp_cli VALUES (4, 'Funcionário', 3000.00);
CREATE TABLE zm_cli (
  codcli INTEGER NOT NULL PRIMARY KEY,
  nomcli VARCHAR(60) NOT NULL,
  tipcli SMALLINT NOT NULL REFERENCES tp_cli (tipcli),
  cpfcgc VARCHAR(18),
  cidcli VARCHAR(40),
  ufcli CHAR(2),
  datcad DATE NOT NULL,
  limcre NUMERIC(12,2),
  ativo BOOLEAN NOT NULL DEFAULT 1,
  ultcom TIMESTAMP,
  obscli TEXT
);
INSERT INTO zm_cli VALUES (1, 'Maria Aparecida dos Santos', 1, '123.456.789-09', 'Campinas', 'SP', '2019-03-12', 1500.00, 1, '2024-05-10 14:32:07', NULL);
INSERT INTO zm_cli VALUES (2, 'Comercial Irmãos Oliveira Ltda', 2, '12.345.678/0001-95', 'Belo Horizonte', 'MG', '2018-11-02', 25000.00, 1, '2024-05-28 09:15:44', 'Entrega somente pela manhã');
INSERT INTO zm_cli VALUES (3, 'José Carlos Pereira', 1, '987.654.321-00', 'Curitiba', 'PR', '2020-07-21', 800.00, 1, '2023-12-19 18:02:11', NULL);
INSERT INTO zm_cli VALUES (4, 'Atacadão São Jorge S/A', 3, '98.765.432/0001-10', 'Goiânia', 'GO', '2017-01-30', 150000.00, 1, '2024-06-03 10:47:30', 'Pedido mínimo de 50 volumes');
INSERT INTO zm_cli VALUES (5, 'Ana Lúcia Ferreira', 4, '321.654.987-11', 'Campinas', 'SP', '2021-09-06', 3000.00, 1, '2024-04-22 12:20:05', NULL);
INSERT INTO zm_cli VALUES (6, 'Mercadinho Bom Preço', 2, '45.678.901/0001-23', 'Recife', 'PE', '2016-05-15', 18000.00, 0, '2022-08-30 16:55:00', 'Cadastro inativo: CNPJ baixado');
INSERT INTO zm_cli VALUES (7, 'Roberto Alves Júnior', 1, '456.789.123-45', 'Porto Alegre', 'RS', '2022-02-14', 1200.00, 1, NULL, NULL);
INSERT INTO zm_cli VALUES (8, 'Distribuidora Três Rios', 3, '23.456.789/0001-01', 'Juiz de Fora', 'MG', '2015-10-08', 90000.00, 1, '2024-06-01 08:05:59', NULL);
CREATE TABLE zm_lay (
  codlay VARCHAR(10) NOT NULL PRIMARY KEY,
  deslay VARCHAR(60) NOT NULL,
  tiplay CHAR(1) NOT NULL,
  tamreg INTEGER NOT NULL
);
INSERT INTO zm_lay VALUES ('NFE400', 'Nota fiscal eletrônica 4.00', 'X', 0);
INSERT INTO zm_lay VALUES ('CNAB240', 'Remessa bancária CNAB 240', 'T', 240);
INSERT INTO zm_lay VALUES ('CNAB400', 'Remessa bancária CNAB 400', 'T', 400);
INSERT INTO zm_lay VALUES ('SINTEGRA', 'Arquivo SINTEGRA', 'T', 126);
INSERT INTO zm_lay VALUES ('ETQ01', 'Etiqueta de gôndola', 'R', 80);
CREATE TABLE zm_dom (
  nomcam VARCHAR(30) NOT NULL,
  valdom VARCHAR(10) NOT NULL,
  desdom VARCHAR(60) NOT NULL,
  PRIMARY KEY (nomcam, valdom)
);
INSERT INTO zm_dom VALUES ('TIPLAY', 'X', 'XML');
INSERT INTO zm_dom VALUES ('TIPLAY', 'T', 'Texto posicional');
INSERT INTO zm_dom VALUES ('TIPLAY', 'R', 'Relatório');
INSERT INTO zm_dom VALUES ('MODARQ', 'VEN', 'Vendas');
INSERT INTO zm_dom VALUES ('MODARQ', 'SIS', 'Sistema');
INSERT INTO zm_dom VALUES ('UFCLI', 'SP', 'São Paulo');
INSERT INTO zm_dom VALUES ('UFCLI', 'MG', 'Minas Gerais');
CREATE TABLE zm_usu (
  apeusu VARCHAR(20) NOT NULL PRIMARY KEY,
  nomusu VARCHAR(60) NOT NULL,
  nivusu SMALLINT NOT NULL,
  datace TIMESTAMP,
  ativo BOOLEAN NOT NULL DEFAULT 1
);
INSERT INTO zm_usu VALUES ('ADMIN', 'Administrador do sistema', 9, '2024-06-03 07:58:12', 1);
INSERT INTO zm_usu VALUES ('SUPORTE', 'Equipe de suporte Zelmar', 8, '2024-06-02 19:40:33', 1);
INSERT INTO zm_usu VALUES ('CAIXA01', 'Operador de caixa 01', 2, '2024-06-03 08:01:45', 1);
INSERT INTO zm_usu VALUES ('GERENTE', 'Gerente da loja', 6, '2024-05-31 17:12:09', 1);
