       01  SYNC-RECORD SYNC.
           05  S-CODE          PIC X.
           05  S-HALF          PIC S9(4) COMP.
           05  S-NAME          PIC X(3).
           05  S-FULL          PIC S9(9) COMP.
           05  S-DOUBLE        PIC S9(15) COMP.
           05  S-TABLE OCCURS 2.
               10  T-FLAG      PIC X.
               10  T-AMOUNT    PIC S9(7)V99 COMP.
               10  T-DATE      PIC 9(7).
           05  S-PACKED        PIC S9(5) COMP-3.
           05  S-FLOAT         COMP-2.
