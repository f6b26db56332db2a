000100* Customer master record: a sample for qorv-copybook.
000200 01  CUSTOMER-RECORD.
000300     05  CUST-ID             PIC 9(6).
000400     05  CUST-NAME           PIC X(20).
000500     05  CUST-NAME-KANJI     PIC G(8).
000600     05  CUST-TYPE           PIC X.
000700         88  CUST-PERSON     VALUE 'P'.
000800     05  BALANCE             PIC S9(9)V99 COMP-3.
000900     05  CREDIT-LIMIT        PIC S9(7)V99.
001000     05  LAST-ORDERS OCCURS 3 TIMES.
001100         10  ORDER-DATE      PIC 9(8).
001200         10  ORDER-AMOUNT    PIC S9(7) COMP-3.
001300     05  VISITS              PIC S9(4) COMP.
001400     05  POINTS              PIC 9(9) COMP.
001500     05  FILLER              PIC X(10).
