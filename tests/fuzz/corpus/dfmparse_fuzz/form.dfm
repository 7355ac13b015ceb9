object Form1: TForm1
  Left = 192
  Top = -107
  BorderStyle = bsDialog
  Caption = 'セーブデータ編集'
  Color = $00C0C0C0
  Font.Charset = SHIFTJIS_CHARSET
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = [fsBold]
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object Label1: TLabel
    Left = 8
    Caption = 'HP'
  end
  object Button1: TButton
    Caption = '保存(&S)'
    OnClick = Button1Click
  end
end
