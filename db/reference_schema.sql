/*
  Reference database of the program (Telva_Data.FDB): the HTML templates and the conclusion
  texts from which the written conclusion is built. The program only reads it. Default character
  set WIN1251. Its rows come from reference_data.sql.
*/

CREATE TABLE HTMLTEMPLATES (
    TEMPLATE_ID  VARCHAR(5) NOT NULL,
    TEMPLATE     BLOB SUB_TYPE TEXT SEGMENT SIZE 1024 NOT NULL,
    CONSTRAINT PK_HTMLTEMPLATES PRIMARY KEY (TEMPLATE_ID)
);

CREATE TABLE CONCLUSIONTEXTS (
    "KEY"  INTEGER NOT NULL,
    TEXT   BLOB SUB_TYPE TEXT SEGMENT SIZE 1024,
    CONSTRAINT PK_CONCLUSIONTEXTS PRIMARY KEY ("KEY")
);
