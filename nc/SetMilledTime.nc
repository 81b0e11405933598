{"udb":{"0":"0x{{milledtime}}", "1":"0x{{lasttensioned}}", "2":"0x0", "3":"0x0"} }
