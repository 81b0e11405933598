{"prbr":t}
(setting prbin probe input is a patch for a firmware issue, may remove later)
{"prbin":5}
{{codeC}}
G{{codeB}}
G{{code}} {{axis}}{{pos}} F{{speed}}
