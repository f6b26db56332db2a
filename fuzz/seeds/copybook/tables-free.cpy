*> OCCURS two deep, a chosen REDEFINES, OCCURS DEPENDING ON; free form, code page 500,
*> kanji in EUC form into EUC, records ended by LF.
01 ORDER-RECORD.
   05 ORDER-ID          PIC X(8).
   05 LINE-ITEM OCCURS 3 TIMES INDEXED BY IX.
      10 ITEM-CODE      PIC X(5).
      10 QTY            PIC S9(5) COMP-3.
      10 PRICE-BAND OCCURS 2.
         15 BAND-PRICE  PIC S9(5)V99 COMP.
         15 BAND-NAME   PIC N(2).
   05 PAYMENT.
      10 PAY-CARD       PIC X(16).
   05 PAY-BANK REDEFINES PAYMENT.
      10 BANK-NO        PIC 9(4).
      10 ACCOUNT-NO     PIC S9(11) COMP-3.
      10 FILLER         PIC X(6).
   05 NOTE-COUNT        PIC 9(2).
   05 NOTE OCCURS 0 TO 4 TIMES DEPENDING ON NOTE-COUNT
                        PIC X(10).
