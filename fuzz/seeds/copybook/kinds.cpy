      * Every kind of field, fixed form, text in code page 037.
       01  KINDS-RECORD.
           05  TXT-X              PIC X(12).
           05  TXT-A              PIC A(6).
           05  TXT-EDITED         PIC ZZ,ZZ9.99-.
           05  ZONED-U            PIC 9(5).
           05  ZONED-S            PIC S9(7)V99.
           05  ZONED-BIG          PIC S9(38).
           05  SEP-LEAD           PIC S9(4)V9 SIGN LEADING SEPARATE.
           05  SEP-TRAIL          PIC S9(3) SIGN IS TRAILING SEPA
      -        RATE CHARACTER.
           05  PACKED-S           PIC S9(7)V99 COMP-3.
           05  PACKED-U           PIC 9(4) PACKED-DECIMAL.
           05  PACKED-BIG         PIC S9(37)V9 COMP-3.
           05  BIN-H              PIC S9(4) COMP.
           05  BIN-F              PIC S9(7)V99 BINARY.
           05  BIN-D              PIC S9(18) COMP-4.
           05  UBIN-H             PIC 9(4) COMP-5.
           05  UBIN-F             PIC 9(9) COMP.
           05  UBIN-D             PIC 9(10)V9(8) COMP-5.
           05  KANJI-G            PIC G(4).
           05  KANJI-N            PIC N(3).
           05  FLOAT-S            COMP-1.
           05  FLOAT-D            COMP-2.
           05  FILLER             PIC X(3).
           05  GROUP-PACKED       COMP-3.
               10  GP-A           PIC S9(3).
               10  GP-B           PIC S9(5)V9.
